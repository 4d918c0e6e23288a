/*
 * Brings rows of packed pixels into 24 or 32 bits. UnpackPixels checks its arguments, finds the
 * rectangle's first pixel and describes the work as a Plane. Palette and 16-bit pixels then go one
 * by one through Unpack, while 24- and 32-bit ones take a row function from the kernel set, mostly
 * by way of ColorConvertRgbToRgb. Row functions are chosen by Kernels::For, because a vector set
 * cannot take rows narrower than its block.
 */
#include "video/color/RgbToRgb.h"

#include <cstring>

#include "core/Rect.h"

namespace tev::gfx {
namespace {

// The rows of a copy.
struct Plane {
    const uint8_t* in;
    size_t inPitch;
    uint8_t* out;
    size_t outPitch;
    size_t width;
    size_t height;

    template <class Row>
    void ForEachRow(Row row) const {
        for (size_t y = 0; y < height; ++y)
            row(in + y * inPitch, out + y * outPitch, width);
    }
};

// Copies the bytes out, since a pixel may lie at an unaligned address and a palette entry is of
// another type.
template <class T>
T Read(const void* from) {
    T value;
    std::memcpy(&value, from, sizeof(T));
    return value;
}

// The top bits repeat below, so that the brightest value becomes 255.
template <int Bits>
uint32_t Widened(uint32_t field) {
    // The mask drops the neighbouring fields. With 5 bits, 31 becomes 248 | 7 = 255 and 16 becomes
    // 128 | 4 = 132.
    const uint32_t value = field & ((1 << Bits) - 1);
    return value << (8 - Bits) | value >> (2 * Bits - 8);
}

// In 5-5-5 the top bit is masked away by Widened, so 0x7C00 and 0xFC00 both give 0x00FF0000.
template <int GreenBits>
uint32_t From16Bits(uint16_t pixel) {
    return Widened<5>(pixel >> (5 + GreenBits)) << 16 | Widened<GreenBits>(pixel >> 5) << 8 | Widened<5>(pixel);
}

// `colorOf` gives 0x00RRGGBB.
template <class Pixel, class ColorOf>
void Unpack(const Plane& plane, const UnpackTarget& target, ColorOf colorOf) {
    if (target.bytesPerPixel == 4 && target.fourthByte) {
        const uint32_t fill = uint32_t{*target.fourthByte} << 24;
        plane.ForEachRow([=](const uint8_t* in, uint8_t* out, size_t width) {
            for (size_t x = 0; x < width; ++x) {
                const uint32_t color = colorOf(Read<Pixel>(in + x * sizeof(Pixel))) | fill;
                std::memcpy(out + x * 4, &color, 4);
            }
        });
        return;
    }
    plane.ForEachRow([=, step = target.bytesPerPixel](const uint8_t* in, uint8_t* out, size_t width) {
        for (size_t x = 0; x < width; ++x) {
            const uint32_t color = colorOf(Read<Pixel>(in + x * sizeof(Pixel)));
            // In little-endian order these three bytes are blue, green and red. A fourth byte in
            // the target is neither read nor written.
            std::memcpy(out + x * step, &color, 3);
        }
    });
}

bool Is24Or32Bits(uint32_t bytesPerPixel) {
    return bytesPerPixel == 3 || bytesPerPixel == 4;
}

}  // namespace

bool ColorConvertRgbToRgb(uint32_t width, uint32_t height, uint32_t sourceBytesPerPixel, uint32_t sourcePitch,
                          const uint8_t* source, uint32_t destinationBytesPerPixel, uint32_t destinationPitch,
                          uint8_t* destination, const Kernels& kernels) {
    if (!Is24Or32Bits(sourceBytesPerPixel) || !Is24Or32Bits(destinationBytesPerPixel) || !source || !destination)
        return false;
    Plane plane = {source, sourcePitch, destination, destinationPitch, width, height};
    // Rows without gaps are one long row.
    if (plane.inPitch == plane.width * sourceBytesPerPixel && plane.outPitch == plane.width * destinationBytesPerPixel)
        plane.width *= std::exchange(plane.height, 1);

    // Chosen after the rows are joined: 100 gapless rows of 16 pixels count as 1600, enough for
    // the widest set, where single rows would not be. A joined height of 0 gives one row of 0
    // pixels, which ends at the scalar set and writes nothing.
    const Kernels& set = kernels.For(plane.width);
    if (sourceBytesPerPixel == 3)
        plane.ForEachRow(destinationBytesPerPixel == 3 ? set.copy24 : set.expand24To32);
    else
        plane.ForEachRow(destinationBytesPerPixel == 3 ? set.pack32To24 : set.copy32);
    return true;
}

uint32_t PackedBytesPerPixel(_Colorspace format) {
    switch (format) {
        case Colorspace8bppPalette:
            return 1;
        case Colorspace16bpp555:
        case Colorspace16bpp565:
            return 2;
        case ColorspaceRgb24:
            return 3;
        case ColorspaceRgb32:
            return 4;
        default:
            return 0;
    }
}

bool UnpackPixels(const PackedPixels& source, const RECT& sourceRect, const UnpackTarget& target,
                  const Kernels& kernels) {
    const uint32_t sourceBytes = PackedBytesPerPixel(source.format);
    if (sourceBytes == 0 || !source.bits || (source.format == Colorspace8bppPalette && !source.palette) ||
        !Is24Or32Bits(target.bytesPerPixel) || !target.pixels || IsInverted(sourceRect) || sourceRect.left < 0 ||
        sourceRect.top < 0)
        return false;
    // The checks above rule out an inverted rectangle, so neither difference is negative.
    const uint32_t width = Width(sourceRect);
    const uint32_t height = Height(sourceRect);
    // The offsets are 64-bit, as a row number times the pitch can exceed 32 bits.
    const uint8_t* const first = static_cast<const uint8_t*>(source.bits) + int64_t{sourceRect.top} * source.pitch +
                                 int64_t{sourceRect.left} * sourceBytes;
    const Plane plane = {first, source.pitch, target.pixels, target.pitch, width, height};

    if (source.format == Colorspace8bppPalette) {
        Unpack<uint8_t>(plane, target, [palette = source.palette](uint8_t index) {
            // Entry bytes 0, 1 and 2 become red, green and blue. Bytes 10 20 30 00 in hexadecimal
            // read as 0x00302010, swap to 0x10203000 and shift to 0x00102030.
            return __builtin_bswap32(Read<uint32_t>(palette + index)) >> 8;
        });
    } else if (source.format == Colorspace16bpp555) {
        Unpack<uint16_t>(plane, target, [](uint16_t pixel) { return From16Bits<5>(pixel); });
    } else if (source.format == Colorspace16bpp565) {
        Unpack<uint16_t>(plane, target, [](uint16_t pixel) { return From16Bits<6>(pixel); });
    } else if (sourceBytes < target.bytesPerPixel && target.fourthByte) {
        // Only 24 to 32 bits comes here, the one remaining pair in which the target has a fourth
        // byte that the source lacks.
        plane.ForEachRow(
            [&, expand = kernels.For(width).expand24To32Filled](const uint8_t* in, uint8_t* out, size_t count) {
                expand(in, out, count, *target.fourthByte);
            });
    } else {
        // From 32 to 32 bits the source's own fourth byte is copied, whatever target.fourthByte
        // says.
        return ColorConvertRgbToRgb(width, height, sourceBytes, source.pitch, first, target.bytesPerPixel, target.pitch,
                                    target.pixels, kernels);
    }
    return true;
}

}  // namespace tev::gfx

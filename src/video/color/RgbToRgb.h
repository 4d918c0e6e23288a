// Brings packed pixels into the 24- and 32-bit layouts. A source never overlaps its destination.
#pragma once

#include <optional>

#include "video/color/Kernels.h"

namespace tev::gfx {

// Copies between pixels of 3 and 4 bytes; from 3 to 4, the fourth byte stays as it is. False for any other pair.
bool ColorConvertRgbToRgb(uint32_t width, uint32_t height, uint32_t sourceBytesPerPixel, uint32_t sourcePitch,
                          const uint8_t* source, uint32_t destinationBytesPerPixel, uint32_t destinationPitch,
                          uint8_t* destination, const Kernels& kernels = BestKernels());

// A bitmap's pixels: palette indices, 5-5-5, 5-6-5, 24 or 32 bits.
struct PackedPixels {
    const void* bits;  // the bitmap's first row
    uint32_t pitch;
    _Colorspace format;
    const _QWPaletteEntry* palette = nullptr;
};

struct UnpackTarget {
    uint8_t* pixels;  // where the first pixel goes
    uint32_t pitch;
    // What the fourth byte becomes when the source has none. Without a value it is kept, which can mean reading it:
    // slow on memory that is mapped for a GPU.
    std::optional<uint8_t> fourthByte = std::nullopt;
    uint32_t bytesPerPixel = 4;  // or 3
};

constexpr uint8_t kOpaque = 0xFF;

// 0 for a format that UnpackPixels does not take.
uint32_t PackedBytesPerPixel(_Colorspace format);

// Writes `sourceRect`, which the caller has clipped to the bitmap, as bytes blue, green, red. False, with nothing
// written, for a format that it does not take, indices without a palette, and a rectangle that is inverted or starts
// before the bitmap.
bool UnpackPixels(const PackedPixels& source, const RECT& sourceRect, const UnpackTarget& target,
                  const Kernels& kernels = BestKernels());

}  // namespace tev::gfx

/*
 * Converts and copies rows one pixel at a time, in integer arithmetic that the vector sets must
 * reproduce exactly. Yuv computes the chroma terms once for each column and adds them to the luma
 * of each row that shares them; Channel then applies the bias, drops the fraction and clamps. The
 * vector kernels also come here for the last pixel of an odd row with shared chroma.
 */
#include <algorithm>
#include <cstring>

#include "video/color/Kernels.h"

namespace tev::gfx {
namespace {

// Adding 2^14 before the shift rounds to nearest, as the vector multiply does. For a sample of 255
// and kRedFromCr, 127 x 256 x 13074 gives 12972, or about 202.7 with six fractional bits.
int ChromaTerm(uint8_t sample, int factor) {
    return ((sample - 128) * 256 * factor + (1 << 14)) >> 15;
}

// Saturates by table, because a branch here is mispredicted all over a vivid picture.
uint8_t Channel(int sum) {
    // Blue ranges widest, from -277 with Y and Cb at 0 to 534 with both at 255, so the index stays
    // within 107..918 of 1024.
    constexpr int kMargin = 384;  // no channel leaves 0..255 by as much
    static constexpr auto kSaturated = [] {
        std::array<uint8_t, 256 + 2 * kMargin> table = {};
        for (int index = 0; index < std::ssize(table); ++index)
            table[index] = static_cast<uint8_t>(std::clamp(index - kMargin, 0, 255));
        return table;
    }();
    return kSaturated[((sum + bt601::kBias) >> bt601::kFractionBits) + kMargin];
}

struct Scalar {
    template <YuvConversion Conversion>
    static void Yuv(const YuvRows& sharedRows, size_t width) {
        const YuvRows rows = sharedRows;  // a copy that no store can alias
        for (size_t x = 0; x < width; ++x) {
            const uint8_t cb = rows.cb[x / Conversion.chromaWidth];
            const uint8_t cr = rows.cr[x / Conversion.chromaWidth];
            const int red = ChromaTerm(cr, bt601::kRedFromCr);
            const int green = ChromaTerm(cr, bt601::kGreenFromCr) + ChromaTerm(cb, bt601::kGreenFromCb);
            const int blue = ChromaTerm(cb, bt601::kBlueFromCb);
            for (size_t row = 0; row < Conversion.chromaHeight; ++row) {
                // Y = 16 gives 1191, which the bias brings to 31 and the shift to 0; Y = 235 gives
                // 17506, then 16346, then 255.
                const int luma = (rows.y[row][x] * bt601::kLuma) >> 8;
                uint8_t* const pixel = rows.out[row] + x * Conversion.bytesPerPixel;
                pixel[0] = Channel(luma + (Conversion.redFirst ? red : blue));
                pixel[1] = Channel(luma + green);
                pixel[2] = Channel(luma + (Conversion.redFirst ? blue : red));
                if constexpr (Conversion.bytesPerPixel == 4)
                    pixel[3] = 0;
            }
        }
    }

    template <size_t InBytes, size_t OutBytes>
    static void Copy(const uint8_t* in, uint8_t* out, size_t width) {
        // Three bytes move whenever the sizes differ, so expanding leaves the fourth byte alone.
        for (size_t x = 0; x < width; ++x)
            std::memcpy(out + x * OutBytes, in + x * InBytes, std::min(InBytes, OutBytes));
    }

    static void Expand24To32Filled(const uint8_t* in, uint8_t* out, size_t width, uint8_t fourthByte) {
        for (size_t x = 0; x < width; ++x) {
            std::memcpy(out + x * 4, in + x * 3, 3);
            out[x * 4 + 3] = fourthByte;
        }
    }
};

}  // namespace

// A minimum width of 0 and no narrower set end the search in Kernels::For.
constinit const Kernels kScalarKernels = {
    .name = "scalar",
    .minWidth = 0,
    .narrower = nullptr,
    .yuv = YuvKernelsOf<Scalar>(),
    .copy24 = Scalar::Copy<3, 3>,
    .copy32 = Scalar::Copy<4, 4>,
    .pack32To24 = Scalar::Copy<4, 3>,
    .expand24To32 = Scalar::Copy<3, 4>,
    .expand24To32Filled = Scalar::Expand24To32Filled,
};

}  // namespace tev::gfx

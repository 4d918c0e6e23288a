// The row functions under the colour conversions. The scalar ones define the result; each vector form equals them bit
// for bit.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "vistrel/Types.h"

namespace tev::gfx {

// BT.601, studio range, in 16-bit arithmetic. A channel is the sum of a luma term, its chroma terms and the bias, all
// with six fractional bits.
namespace bt601 {

constexpr int kFractionBits = 6;
constexpr int16_t kLuma = 19071;         // 1.164 x 2^14; the term is the high half of Y x 2^8 times this
constexpr int16_t kRedFromCr = 13074;    // 1.596 x 2^13; the term is (C - 128) x 2^8 times this, / 2^15, rounded
constexpr int16_t kGreenFromCr = -6660;  // -0.813 x 2^13
constexpr int16_t kGreenFromCb = -3211;  // -0.392 x 2^13
constexpr int16_t kBlueFromCb = 16523;   // 2.017 x 2^13
constexpr int16_t kBias = -1160;         // (0.5 - 1.164 x 16) x 2^6

}  // namespace bt601

struct YuvConversion {
    _Colorspace source;
    _Colorspace destination;
    uint32_t chromaWidth;  // the pixels and the rows that share a chroma sample
    uint32_t chromaHeight;
    bool redFirst;
    uint32_t bytesPerPixel;  // a fourth byte is written as 0

    bool operator==(const YuvConversion&) const = default;
};

inline constexpr std::array<YuvConversion, 7> kYuvConversions = {{
    {ColorspaceYuv420, ColorspaceRgb32, 2, 2, false, 4},
    {ColorspaceYuv420, ColorspaceRgb24, 2, 2, false, 3},
    {ColorspaceYuv422, ColorspaceRgb24, 2, 1, false, 3},
    {ColorspaceYuv444Rgb, ColorspaceRgb32, 1, 1, true, 4},
    {ColorspaceYuv444Rgb, ColorspaceRgb24, 1, 1, true, 3},
    {ColorspaceYuv444Bgr, ColorspaceRgb32, 1, 1, false, 4},
    {ColorspaceYuv444Bgr, ColorspaceRgb24, 1, 1, false, 3},
}};

// Whether `conversions` holds each converted pair once: every source with either destination, but 4:2:2 only to 24
// bits. Seven distinct pairs that are all among those seven are all of them.
consteval bool HoldsEachPairOnce(std::span<const YuvConversion> conversions) {
    const auto converted = [](const YuvConversion& conversion) {
        const bool source = conversion.source == ColorspaceYuv420 || conversion.source == ColorspaceYuv422 ||
                            conversion.source == ColorspaceYuv444Rgb || conversion.source == ColorspaceYuv444Bgr;
        const bool destination = conversion.destination == ColorspaceRgb32 || conversion.destination == ColorspaceRgb24;
        return source && destination &&
               !(conversion.source == ColorspaceYuv422 && conversion.destination == ColorspaceRgb32);
    };
    const auto samePair = [](const YuvConversion& a, const YuvConversion& b) {
        return a.source == b.source && a.destination == b.destination;
    };
    for (size_t index = 0; index < conversions.size(); ++index) {
        if (!converted(conversions[index]) ||
            std::ranges::any_of(conversions.first(index),
                                [&](const YuvConversion& earlier) { return samePair(earlier, conversions[index]); }))
            return false;
    }
    return conversions.size() == 7;
}
static_assert(HoldsEachPairOnce(kYuvConversions), "kYuvConversions must hold each of the seven pairs once");

constexpr size_t IndexOf(const YuvConversion& conversion) {
    return std::ranges::find(kYuvConversions, conversion) - kYuvConversions.begin();
}

// One row of chroma, with the one or two rows of pixels that share it.
struct YuvRows {
    const uint8_t* y[2];
    const uint8_t* cb;
    const uint8_t* cr;
    uint8_t* out[2];
};

// No source may overlap its destination.
struct Kernels {
    using YuvKernel = void (*)(const YuvRows& rows, size_t width);
    using YuvKernels = std::array<YuvKernel, kYuvConversions.size()>;
    using RgbKernel = void (*)(const uint8_t* in, uint8_t* out, size_t width);

    // The widest set, this one or a narrower, that takes rows of that many pixels.
    const Kernels& For(size_t width) const { return width >= minWidth || !narrower ? *this : narrower->For(width); }

    const char* name;
    size_t minWidth;
    const Kernels* narrower;
    YuvKernels yuv;  // in the order of kYuvConversions
    RgbKernel copy24;
    RgbKernel copy32;
    RgbKernel pack32To24;
    RgbKernel expand24To32;  // leaves the fourth byte as it is
    void (*expand24To32Filled)(const uint8_t* in, uint8_t* out, size_t width, uint8_t fourthByte);
};

// The table of `Set::Yuv<conversion>`.
template <class Set>
constexpr Kernels::YuvKernels YuvKernelsOf() {
    return []<size_t... Index>(std::index_sequence<Index...>) {
        return Kernels::YuvKernels{Set::template Yuv<kYuvConversions[Index]>...};
    }(std::make_index_sequence<kYuvConversions.size()>());
}

extern const Kernels kScalarKernels;
extern const Kernels kSsse3Kernels;
extern const Kernels kAvx2Kernels;
extern const Kernels kAvx512Kernels;

// The widest set that this CPU runs, and with it all the narrower ones.
const Kernels& BestKernels();

}  // namespace tev::gfx

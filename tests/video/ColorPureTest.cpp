/*
 * Checks the conversions from YUV to RGB, between RGB layouts and from packed pixels against
 * results worked out one pixel at a time. The YUV tests first hold the scalar kernels to the
 * colour equations, within one step a channel, and then ask the other sets for the very same
 * bytes. Sources and destinations are mostly Planes, whose random bytes end at a guard page, so
 * running past the end faults. Whole destinations are compared, gaps between rows included, so a
 * stray write inside the buffer shows too.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/Rect.h"
#include "standins/kelvor/Frame.h"
#include "tests/support/GuardedBuffer.h"
#include "video/color/RgbToRgb.h"
#include "video/color/YuvToRgb.h"

namespace tev::gfx {
namespace {

using Bytes = std::vector<uint8_t>;
using test::GuardedBuffer;

// Around every vector's size and its multiples, odd and even.
constexpr uint32_t kWidths[] = {1,  2,  3,  15, 16,  17,  18,  31,  32,  33,  34,   47,
                                63, 64, 65, 66, 127, 128, 129, 191, 262, 523, 30001};

// Follows the links from the best set to ever narrower ones until a null link ends the chain.
std::vector<const Kernels*> AllSets() {
    std::vector<const Kernels*> sets;
    for (const Kernels* set = &BestKernels(); set; set = set->narrower)
        sets.push_back(set);
    return sets;
}

// Random rows, of which the last ends at a guard page.
struct Plane : GuardedBuffer {
    // The last row has no gap after it, or the guard page would not touch its last pixel. Three
    // rows of 9 bytes at a pitch of 14 take 2 * 14 + 9 = 37 bytes. There must be at least one row.
    Plane(size_t rowBytes, size_t rows, uint32_t rowPitch, uint32_t seed)
        : GuardedBuffer(rowPitch * (rows - 1) + rowBytes), pitch(rowPitch) {
        // The same seed and size give the same bytes again, which YuvScene relon to rebuild its
        // background for comparison.
        std::minstd_rand random(seed);
        std::ranges::generate(bytes(), [&] { return static_cast<uint8_t>(random() >> 8); });
    }

    // The column counts bytes, not pixels, so callers multiply by the pixel size. The pointer is
    // writable even on a const Plane.
    uint8_t* At(size_t column, size_t row) const { return data() + row * pitch + column; }
    Bytes Copy() const { return {data(), data() + size()}; }

    uint32_t pitch;
};

// The largest difference in any one channel, with rgb as 0xRRGGBB and redFirst telling the byte
// order of the pixel. With blue first, the bytes 10, 20, 30 against 0x1E140C differ by 2, in blue.
int Distance(const uint8_t* pixel, uint32_t rgb, bool redFirst) {
    const uint8_t red = rgb >> 16, green = rgb >> 8, blue = rgb;
    return std::max({std::abs(pixel[redFirst ? 0 : 2] - red), std::abs(pixel[1] - green),
                     std::abs(pixel[redFirst ? 2 : 0] - blue)});
}

// The arithmetic differs between full and shared chroma, and in nothing else; the layouts are tried further down.
TEST(YuvToRgb, EveryColourIsWithinOneOfTheEquationsAndTheSameInEverySet) {
    constexpr uint32_t kWidth = 256 * 256;  // luma runs fastest, then Cb
    Bytes y(kWidth), fullCb(kWidth), sharedCb(kWidth / 2), scalar(kWidth * 4), actual(kWidth * 4);
    for (uint32_t x = 0; x < kWidth; ++x) {
        y[x] = x % 256;
        // Both pixels of a pair write the same shared sample, because Cb changes only every 256
        // pixels: x = 512 and 513 both put 2 at index 256. With the loop over Cr below, this
        // covers all 2^24 combinations.
        fullCb[x] = sharedCb[x / 2] = x / 256;
    }
    const auto convert = [&](const YuvConversion& conversion, const Bytes& cr, Bytes& out, const Kernels& set) {
        // Cr is constant along the row, so its full-length buffer serves shared chroma as well.
        const Bytes& cb = conversion.chromaWidth > 1 ? sharedCb : fullCb;
        // No steps are given, since a picture of one row never moves on to a second.
        ConvertYuvRect(conversion, {y.data(), cb.data(), cr.data()}, RectFromSize(kWidth, 1),
                       {out.data(), out.size(), kWidth, 1}, set);
    };
    constexpr const YuvConversion& kFourFourFour = YuvConversionOf(ColorspaceYuv444Bgr, ColorspaceRgb32);

    int largest = 0;
    for (int value = 0; value < 256; ++value) {
        const Bytes cr(kWidth, value);
        // The scalar result for full chroma is the reference for both formats and all sets in this
        // round.
        convert(kFourFourFour, cr, scalar, kScalarKernels);
        for (size_t x = 0; x < kWidth; ++x)
            largest = std::max(largest, Distance(&scalar[x * 4], kelvor::ToRgb({y[x], fullCb[x], cr[x]}), false));
        for (const Kernels* set : AllSets()) {
            for (const YuvConversion& conversion :
                 {YuvConversionOf(ColorspaceYuv420, ColorspaceRgb32), kFourFourFour}) {
                // Shared chroma must match the full-chroma result exactly, so each sample has to
                // be repeated, not blended with its neighbour: a blend would show where Cb goes
                // from 1 to 2, at x = 511 and 512.
                convert(conversion, cr, actual, *set);
                ASSERT_TRUE(actual == scalar) << set->name << ", format " << conversion.source << ", Cr " << value;
            }
        }
    }
    // The other sets gave the same bytes as the scalar one, so this bound holds for them too.
    EXPECT_LE(largest, 1);
}

// The chroma sizes say how many pixels share one sample across and down: 2 and 2 for 4:2:0, 2 and
// 1 for 4:2:2.
struct Layout {
    _Colorspace source;
    _Colorspace destination;
    uint32_t chromaWidth;
    uint32_t chromaHeight;
};

// Planes and a destination of just the picture's size, with pitches that put the rows at any alignment.
class YuvScene {
public:
    YuvScene(const Layout& layout, uint32_t width, uint32_t height)
        : layout_(layout),
          width_(width),
          height_(height),
          bytes_(layout.destination == ColorspaceRgb32 ? 4 : 3),
          y_(width, height, width + 5, 1),
          cb_(ChromaPlane(1, 2)),
          cr_(ChromaPlane(2, 3)) {}

    // With the map's own converter when no set is given.
    Bytes Converted(const RECT& rect, const Kernels* set = nullptr) const {
        const Plane out = Background();
        // A 4:4:4 picture's chroma steps are not to be looked at.
        const int32_t used = layout_.chromaWidth - 1;
        // For 4:4:4, used is 0 and both chroma steps are passed as 0. The rows below the first
        // then come out right only if the converter moves through the chroma planes by the luma
        // step.
        const int32_t steps[3] = {int32_t(y_.pitch), int32_t(cb_.pitch) * used, int32_t(cr_.pitch) * used};
        const uint8_t* const planes[3] = {y_.data(), cb_.data(), cr_.data()};
        const auto* const entry = YuvToRgbConverterMap::Find(layout_.source, layout_.destination);
        // A given set is called directly with the map's conversion. Without one, the call takes
        // the raw pointers and signed pitch of the map's converter, so its own argument handling
        // is tested as well.
        if (set) {
            ConvertYuvRect(entry->conversion, {planes[0], planes[1], planes[2], steps[0], steps[1], steps[2]}, rect,
                           {out.data(), out.pitch, width_, height_}, *set);
        } else {
            EXPECT_EQ(entry->converter(width_, height_, &rect, steps, planes, int32_t(out.pitch), out.data()),
                      kYuvToRgbDone);
        }
        return out.Copy();
    }

    // Each missing part of the call is refused, and nothing is written.
    testing::AssertionResult RefusesWhatIsMissing() const {
        const Plane out = Background();
        const RECT rect = RectFromSize(width_, height_);
        const int32_t steps[3] = {int32_t(y_.pitch), int32_t(cb_.pitch), int32_t(cr_.pitch)};
        const uint8_t* const planes[3] = {y_.data(), cb_.data(), cr_.data()};
        const uint8_t* const noChroma[3] = {y_.data(), cb_.data(), nullptr};
        const auto convert = YuvToRgbConverterMap::Find(layout_.source, layout_.destination)->converter;
        const int32_t pitch = static_cast<int32_t>(out.pitch);
        // Each call spoils one argument of a good one: the rectangle, the steps, the planes, the
        // Cr plane alone, the sign of the pitch, the destination. They share one destination, so a
        // single comparison at the end covers them all.
        const int32_t results[] = {convert(width_, height_, nullptr, steps, planes, pitch, out.data()),
                                   convert(width_, height_, &rect, nullptr, planes, pitch, out.data()),
                                   convert(width_, height_, &rect, steps, nullptr, pitch, out.data()),
                                   convert(width_, height_, &rect, steps, noChroma, pitch, out.data()),
                                   convert(width_, height_, &rect, steps, planes, -pitch, out.data()),
                                   convert(width_, height_, &rect, steps, planes, pitch, nullptr)};
        for (const int32_t result : results) {
            if (result != kYuvToRgbNoPicture)
                return testing::AssertionFailure() << "result " << result;
        }
        return testing::AssertionResult(out.Copy() == Background().Copy()) << "written without a picture";
    }

    // The area holds the right colours, and every other byte is as it was.
    testing::AssertionResult IsConvertedIn(Bytes actual, const RECT& area) const {
        // Takes its own copy of the bytes, because each pixel found right is put back to the
        // background. Afterwards the whole buffer must equal the background, which checks
        // everything outside the area and the gaps between rows. An empty area means that nothing
        // may have been written.
        const Plane background = Background();
        for (size_t row = area.top; row < size_t(area.bottom); ++row) {
            for (size_t x = area.left; x < size_t(area.right); ++x) {
                // With 4:2:0, the pixel at 5, 3 takes its chroma from column 2 of row 1.
                const size_t chromaX = x / layout_.chromaWidth, chromaRow = row / layout_.chromaHeight;
                const uint32_t rgb =
                    kelvor::ToRgb({*y_.At(x, row), *cb_.At(chromaX, chromaRow), *cr_.At(chromaX, chromaRow)});
                uint8_t* const pixel = &actual[row * background.pitch + x * bytes_];
                // In 32-bit output the fourth byte must be zero.
                if (Distance(pixel, rgb, layout_.source == ColorspaceYuv444Rgb) > 1 || (bytes_ == 4 && pixel[3] != 0))
                    return testing::AssertionFailure() << "wrong pixel at " << x << ", " << row;
                std::memcpy(pixel, background.At(x * bytes_, row), bytes_);
            }
        }
        return testing::AssertionResult(actual == background.Copy()) << "written outside the area";
    }

private:
    Plane ChromaPlane(uint32_t padding, uint32_t seed) const {
        // Rounded up, so that an odd last column or row still has a sample: a width of 17 with
        // shared chroma takes 9 columns. Cb then has a pitch of 11 and Cr one of 12, so mixing up
        // their steps shows. Full chroma takes the luma pitch, as its own steps are not used.
        const uint32_t columns = (width_ + layout_.chromaWidth - 1) / layout_.chromaWidth;
        return {columns, (height_ + layout_.chromaHeight - 1) / layout_.chromaHeight,
                layout_.chromaWidth == 1 ? y_.pitch : columns + padding, seed};
    }

    // Each call gives the same bytes, so a fresh background shows what a destination held before
    // the conversion.
    Plane Background() const { return {size_t{width_} * bytes_, height_, width_ * bytes_ + 7, 4}; }

    Layout layout_;
    uint32_t width_, height_, bytes_;
    // y_ comes first, because ChromaPlane reads its pitch while the other two are being built.
    Plane y_, cb_, cr_;
};

class YuvLayout : public testing::TestWithParam<Layout> {};

INSTANTIATE_TEST_SUITE_P(All, YuvLayout,
                         testing::Values(Layout{ColorspaceYuv420, ColorspaceRgb32, 2, 2},
                                         Layout{ColorspaceYuv420, ColorspaceRgb24, 2, 2},
                                         Layout{ColorspaceYuv422, ColorspaceRgb24, 2, 1},
                                         Layout{ColorspaceYuv444Rgb, ColorspaceRgb32, 1, 1},
                                         Layout{ColorspaceYuv444Rgb, ColorspaceRgb24, 1, 1},
                                         Layout{ColorspaceYuv444Bgr, ColorspaceRgb32, 1, 1},
                                         Layout{ColorspaceYuv444Bgr, ColorspaceRgb24, 1, 1}));

TEST_P(YuvLayout, EverySetConvertsUpToOddEdgesAndNoFurther) {
    for (const uint32_t width : kWidths) {
        // The last height is odd, so where rows share chroma the bottom row has a chroma row to
        // itself: 67 rows take 34.
        for (const uint32_t height : {1u, 4u, width < 1000 ? 67u : 3u}) {
            SCOPED_TRACE(testing::Message() << width << 'x' << height);
            const YuvScene scene(GetParam(), width, height);
            const RECT whole = RectFromSize(width, height);
            const Bytes scalar = scene.Converted(whole, &kScalarKernels);
            // Only the scalar result is held to the equations. The other sets, and the map's own
            // choice, are then compared with it byte for byte.
            ASSERT_TRUE(scene.IsConvertedIn(scalar, whole));
            for (const Kernels* set : AllSets())
                ASSERT_TRUE(scene.Converted(whole, set) == scalar) << set->name;
            ASSERT_TRUE(scene.Converted(whole) == scalar);
        }
    }
}

TEST_P(YuvLayout, RectanglesAreClippedAndGrownToEvenEdges) {
    // Left and top go down to an even number, right and bottom up to one, and the picture's edge
    // has the last word: 150, 14, 151, 15 stays as it is in a picture of 151 by 15. This holds for
    // 4:4:4 too. The extreme values would overflow if an edge were rounded up or a width taken
    // before clipping. Empty, reversed and outlying rectangles write nothing.
    const std::pair<RECT, RECT> cases[] = {
        {{3, 5, 9, 8}, {2, 4, 10, 8}},
        {{-4, -4, 2, 2}, {0, 0, 2, 2}},
        {{7, 1, 140, 2}, {6, 0, 140, 2}},
        {{150, 14, 151, 15}, {150, 14, 151, 15}},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 151, 15}},
        {{151, 0, 160, 4}, {}},
        {{3, 3, 3, 9}, {}},
        {{9, 8, 3, 5}, {}},
        {{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, {}},
    };
    const YuvScene scene(GetParam(), 151, 15);
    for (const auto& [rect, area] : cases)
        EXPECT_TRUE(scene.IsConvertedIn(scene.Converted(rect), area)) << rect.left << ", " << rect.top;
    EXPECT_TRUE(scene.RefusesWhatIsMissing());
}

TEST(RgbToRgb, EverySetCopiesThePixelsAndNothingElse) {
    for (const auto& [from, to] : {std::pair{3u, 3u}, {3u, 4u}, {4u, 3u}, {4u, 4u}}) {
        for (const uint32_t width : kWidths) {
            for (const uint32_t gap : {0, 5}) {
                constexpr uint32_t kHeight = 3;
                const Plane in(width * from, kHeight, width * from + gap, 1);
                for (const Kernels* set : AllSets()) {
                    const Plane out(width * to, kHeight, width * to + gap, 2);
                    // Starts from what the destination holds, so the gaps and any byte that is not
                    // copied are expected to stay.
                    Bytes expected = out.Copy();
                    for (uint32_t pixel = 0; pixel < width * kHeight; ++pixel) {
                        const uint32_t x = pixel % width, row = pixel / width;
                        // From 3 to 4 bytes the destination keeps its fourth byte, and from 4 to 3
                        // the source's fourth is dropped.
                        std::memcpy(&expected[row * out.pitch + x * to], in.At(x * from, row), std::min(from, to));
                    }
                    ASSERT_TRUE(ColorConvertRgbToRgb(width, kHeight, from, in.pitch, in.data(), to, out.pitch,
                                                     out.data(), *set));
                    ASSERT_TRUE(out.Copy() == expected) << from << " to " << to << ", " << width << ", " << set->name;
                }
            }
        }
    }
}

// The bytes that a source pixel gives: three, or four for 32 bits.
Bytes Decoded(_Colorspace format, const uint8_t* pixel, const _QWPaletteEntry* palette) {
    // The top bits are repeated below, so that the range ends at full brightness: 31 gives 248 + 7
    // = 255, and 16 gives 128 + 4 = 132. The remainder cuts off the channels above. With six bits,
    // 63 gives 252 + 3 = 255.
    const auto five = [](int value) { return static_cast<uint8_t>(value % 32 * 8 + value % 32 / 4); };
    const auto six = [](int value) { return static_cast<uint8_t>(value % 64 * 4 + value % 64 / 16); };
    if (format == Colorspace8bppPalette)
        return {palette[*pixel].blue, palette[*pixel].green, palette[*pixel].red};
    // The low byte comes first, and blue sits in the lowest bits.
    const int word = pixel[0] + pixel[1] * 256;
    if (format == Colorspace16bpp555)
        return {five(word), five(word / 32), five(word / 1024)};
    if (format == Colorspace16bpp565)
        return {five(word), six(word / 32), five(word / 2048)};
    return {pixel, pixel + (format == ColorspaceRgb24 ? 3 : 4)};
}

TEST(UnpackPixels, WritesARectangleOfEveryFormat) {
    const Plane paletteBytes(1024, 1, 1024, 9);
    const auto* const palette = reinterpret_cast<const _QWPaletteEntry*>(paletteBytes.data());
    const std::pair<_Colorspace, uint32_t> formats[] = {{Colorspace8bppPalette, 1},
                                                        {Colorspace16bpp555, 2},
                                                        {Colorspace16bpp565, 2},
                                                        {ColorspaceRgb24, 3},
                                                        {ColorspaceRgb32, 4}};
    // Bytes for each destination pixel, and the value for a fourth byte that the source lacks.
    // Without a value, a three-byte colour leaves the destination's fourth byte alone.
    const std::pair<uint32_t, std::optional<uint8_t>> targets[] = {{4, std::nullopt}, {4, 0xA5}, {3, 0xA5}};
    constexpr uint32_t kLeft = 3, kTop = 2, kHeight = 3;

    for (const auto& [format, from] : formats) {
        for (const auto& [to, fourthByte] : targets) {
            for (const uint32_t width : kWidths) {
                // The source ends at the rectangle's lower right corner, so reading past its last
                // pixel meets the guard page. The columns and rows before the rectangle show
                // whether its offset is applied.
                const Plane in((kLeft + width) * from, kTop + kHeight, (kLeft + width) * from + 1, width);
                for (const Kernels* set : AllSets()) {
                    const Plane out(width * to, kHeight, width * to + 3, 2);
                    Bytes expected = out.Copy();
                    for (uint32_t pixel = 0; pixel < width * kHeight; ++pixel) {
                        const uint32_t x = pixel % width, row = pixel / width;
                        Bytes bytes = Decoded(format, in.At((kLeft + x) * from, kTop + row), palette);
                        if (fourthByte)
                            bytes.push_back(*fourthByte);
                        // A 32-bit source keeps its own fourth byte: the value pushed above
                        // becomes a fifth and is cut off here. A three-byte target drops the
                        // fourth in the same way.
                        std::memcpy(&expected[row * out.pitch + x * to], bytes.data(),
                                    std::min<size_t>(bytes.size(), to));
                    }
                    ASSERT_TRUE(UnpackPixels({in.data(), in.pitch, format, palette},
                                             RectFromPositionSize(kLeft, kTop, width, kHeight),
                                             {out.data(), out.pitch, fourthByte, to}, *set));
                    ASSERT_TRUE(out.Copy() == expected) << format << " to " << to << ", " << width << ", " << set->name;
                }
            }
        }
    }
}

TEST(RgbToRgb, WhatCannotBeConvertedIsRefusedWithNothingTouched) {
    const GuardedBuffer nothing(0);
    // There is not one byte here that may be read or written, so a refusal that comes too late
    // faults.
    uint8_t* const forbidden = nothing.data();
    for (const auto& [from, to] : {std::pair{2u, 4u}, {4u, 2u}, {1u, 1u}, {5u, 4u}})
        EXPECT_FALSE(ColorConvertRgbToRgb(4, 4, from, 16, forbidden, to, 16, forbidden)) << from << " to " << to;
    EXPECT_FALSE(ColorConvertRgbToRgb(4, 4, 4, 16, nullptr, 4, 16, forbidden));
    EXPECT_FALSE(ColorConvertRgbToRgb(4, 4, 4, 16, forbidden, 4, 16, nullptr));

    const UnpackTarget target = {forbidden, 16};
    // The palette format is refused because no palette is given, the other two as formats that
    // cannot be unpacked.
    for (const _Colorspace format : {Colorspace8bppPalette, ColorspaceMonochrome, ColorspaceYuv420})
        EXPECT_FALSE(UnpackPixels({forbidden, 16, format}, {0, 0, 4, 4}, target)) << format;
    // Two reversed rectangles, one that starts left of the picture, and one whose height does not
    // fit in 32 signed bits.
    for (const RECT& rect : {RECT{4, 0, 0, 4}, RECT{0, 4, 4, 0}, RECT{-1, 0, 3, 4}, RECT{0, INT32_MIN, 4, INT32_MAX}})
        EXPECT_FALSE(UnpackPixels({forbidden, 16, ColorspaceRgb32}, rect, target));
    // The format is one that can be unpacked, so it is the target's two bytes a pixel that are
    // refused.
    EXPECT_FALSE(UnpackPixels({forbidden, 16, Colorspace16bpp565}, {0, 0, 4, 4}, {forbidden, 16, kOpaque, 2}));
}

}  // namespace
}  // namespace tev::gfx

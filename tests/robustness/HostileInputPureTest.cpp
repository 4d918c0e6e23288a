// The pixel and geometry code on hostile input, where the sanitizers see every overflow and every stray byte.
#include <gtest/gtest.h>

#include <cmath>

#include "gdi_d3d9/gdi/GlyphMask.h"
#include "gdi_d3d9/gdi/PathWalk.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/hostile/HostileInput.h"
#include "video/color/RgbToRgb.h"
#include "video/color/YuvToRgb.h"

namespace tev::gfx {
namespace {

// Also the size from which the fixture's input is made.
constexpr RECT kSurface = {0, 0, 150, 40};

// The right and bottom edges are outside: kSurface covers (149, 39) but not (150, 39). An empty
// rectangle covers nothing.
bool Covers(const RECT& rect, _QWPoint point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

class HostileInput : public testing::Test {
protected:
    // A trial says whether its input was accepted. Both outcomes must be common, or little has been tried.
    void Try(int trials, const std::function<bool()>& trial) {
        // With 2000 trials, between 101 and 1959 must be accepted. A change to the generator or to
        // a check can therefore fail a test although each single trial was right.
        const int total = test::HostileRounds(trials);
        int accepted = 0;
        for (int count = 0; count < total; ++count) {
            accepted += trial();
            // Taken in every trial, so that a failure names the input of its own trial only.
            // Memory handed out by input is released right after, so a trial must not keep
            // pointers to it.
            const std::string journal = input.TakeJournal();
            ASSERT_FALSE(HasFailure()) << journal;
            input.ReleaseBuffers();
        }
        EXPECT_GT(accepted, total / 20);
        EXPECT_LT(accepted, total - total / 50);
    }

    // Starts at the best set and steps down on a coin toss, ending at the last one at the latest.
    // With three sets the chances are 1/2, 1/4 and 1/4.
    const Kernels& AnyKernels() {
        const Kernels* set = &BestKernels();
        while (set->narrower && input.OneIn(2))
            set = set->narrower;
        return *set;
    }

    test::HostileInput input{test::HostileSeed(), kSurface.right, kSurface.bottom};
};

TEST_F(HostileInput, AGlyphMaskCoversItsBox) {
    Try(2000, [&] {
        _QWTextOut text = input.Text();
        const std::optional<GlyphMask> mask = BuildGlyphMask(text);
        if (!mask)
            return false;
        // The stride counts bytes of eight pixels each, so a box 9 wide needs at least 2. The
        // subtraction is done in 64 bits because the edges of a hostile box can lie farther apart
        // than an int32_t can tell.
        EXPECT_TRUE(IsEmpty(text.box) || int64_t{mask->stride} * 8 >= int64_t{text.box.right} - text.box.left);
        EXPECT_EQ(int64_t(mask->bits.size()), mask->stride * (int64_t{text.box.bottom} - text.box.top));
        // A mask without glyphs doesn't count as accepted, so the quota is met by texts that have
        // some.
        return text.glyphCount > 0;
    });
}

TEST_F(HostileInput, APathDrawsOnlyWithinItsBounds) {
    // Records both ends of each line. A MoveTo that no line follows leaves no point, so the bounds
    // needn't hold it.
    struct Pen : PathPen {
        void MoveTo(_QWPoint point) override { position = point; }
        // The initializers run in order: exchange yields the old position as the start of the line
        // and makes point the new one.
        void LineTo(_QWPoint point) override { ends.insert(ends.end(), {std::exchange(position, point), point}); }

        _QWPoint position = {};
        std::vector<_QWPoint> ends;
    };
    Try(2000, [&] {
        Pen pen;
        const std::optional<RECT> bounds = WalkPath(input.Path(), pen);
        if (!bounds)
            return false;
        // No rectangle holds the last coordinate of the range.
        for (const auto [x, y] : pen.ends)
            EXPECT_TRUE(Covers(PixelsWithin(*bounds), {std::min(x, INT32_MAX - 1), std::min(y, INT32_MAX - 1)}));
        return true;
    });
}

TEST_F(HostileInput, AClippedCopyUnpacksJustItsOwnBytes) {
    // With 256 entries, every value of a byte is a valid index.
    const std::vector<_QWPaletteEntry> palette(256);
    Try(2000, [&] {
        const auto [info, pitch, bits, size] = input.MakeBitmap(true);
        const RECT bounds = RectFromSize(info.width, info.height);
        const _QWPoint to = input.Point();
        // Taking the whole bitmap half of the time leaves enough copies that survive the clipping.
        RECT source = input.OneIn(2) ? bounds : input.Rect();
        RECT destination = RectFromPositionSize(to.x, to.y, Width(source), Height(source));
        // The first cut keeps the source in the bitmap, the second the destination on the surface,
        // and each trims the other rectangle alike. A 60 x 40 bitmap put at (130, 20) keeps its
        // top left 20 x 20 pixels.
        if (pitch < uint64_t{info.width} * PackedBytesPerPixel(info.colorspace) ||
            !ClipTogether(bounds, source, destination) || !ClipTogether(kSurface, destination, source))
            return false;
        EXPECT_TRUE(HaveSameSize(source, destination));
        EXPECT_TRUE(RectContainsRect(bounds, source) && RectContainsRect(kSurface, destination));

        const uint32_t bytesPerPixel = input.Between(3, 4);
        const uint32_t rowBytes = Width(destination) * bytesPerPixel;
        // Exactly as large as the clipped copy needs, at most 150 * 4 * 40 = 24000 bytes, so a
        // single byte too many is already out of bounds.
        std::vector<uint8_t> out(rowBytes * Height(destination));
        return UnpackPixels({bits, pitch, info.colorspace, palette.data()}, source,
                            {out.data(), rowBytes, input.OneOf<std::optional<uint8_t>>({{}, kOpaque}), bytesPerPixel},
                            AnyKernels());
    });
}

TEST_F(HostileInput, ACopyWithinItsCapacityReadsNoByteBeyond) {
    Try(2000, [&] {
        const auto [info, pitch, bits, size] = input.MakeBitmap(true);
        // Chosen independently of the bitmap's own format; 0 stands for an unknown depth.
        const uint32_t depth = input.OneOf<uint32_t>({0, 1, 8, 16, 24, 32});
        const RECT rect = Intersection(input.Rect(), RectFromSize(info.width, info.height));
        const auto capacity = input.Note(input.OneIn(4) ? size : uint32_t(input.Bits() % (size + 1)), "of", size);
        if (IsEmpty(rect) || capacity == 0)
            return false;
        // Where the bytes of a pixel lie, or those of its whole row where the depth is not known.
        const auto bytesOf = [&](uint32_t x, uint32_t y) -> std::pair<uint64_t, uint64_t> {
            const uint64_t row = uint64_t{y} * pitch;
            if (depth == 0)
                return {row, row + pitch};
            // The end is exclusive and rounded up to whole bytes. At 24 bits pixel 2 takes bytes 6
            // to 8; at 1 bit pixel 9 lies in byte 1, which it shares with its neighbours.
            return {row + uint64_t{x} * depth / 8, row + (uint64_t{x} * depth + depth - 1) / 8 + 1};
        };
        // Offsets grow with x and with y, so that no pixel reaches farther than the bottom right one. A rectangle may
        // have more pixels than could be walked.
        const uint64_t reach = bytesOf(uint32_t(rect.right - 1), uint32_t(rect.bottom - 1)).second;
        const bool fits = ReadsWithinCapacity(rect, depth, pitch, capacity);
        // The answer must be exact: refusing a copy that fits is as wrong as accepting one that
        // doesn't.
        EXPECT_EQ(fits, reach <= capacity) << rect << " reaches " << reach;
        // Each pixel of the first and the last row, in a buffer that ends where the capacity does. The rows in between
        // lie within their reach.
        const test::GuardedBuffer held(capacity);
        const auto* const bytes = static_cast<const volatile uint8_t*>(held.data());
        // Without a known depth every x gives the whole row, so one column is enough.
        const auto columnsEnd = uint32_t(depth == 0 ? rect.left + 1 : rect.right);
        for (const uint32_t y : {uint32_t(rect.top), uint32_t(rect.bottom - 1)}) {
            // After a refusal nothing is read, since the buffer may end before these pixels.
            for (auto x = uint32_t(rect.left); fits && x < columnsEnd; ++x) {
                const auto [begin, end] = bytesOf(x, y);
                for (uint64_t byte = begin; byte < end; ++byte)
                    std::ignore = bytes[byte];
            }
        }
        return fits;
    });
}

TEST_F(HostileInput, AColourConversionStaysInItsPictures) {
    Try(2000, [&] {
        const YuvConversion& conversion = kYuvConversions[input.Bits() % kYuvConversions.size()];
        const uint32_t width = input.Between(1, kSurface.right), height = input.Between(1, kSurface.bottom);
        // Rounded up, so that a last odd column has its chroma: a width of 5 with chromaWidth 2
        // gives 3 samples.
        const uint32_t chromaStep = (width - 1) / conversion.chromaWidth + 1;
        // Full luma with neutral chroma converts to white, while the output starts as zeros, so
        // white bytes mark what was written.
        const std::vector<uint8_t> luma(width * height, 0xFF);
        const std::vector<uint8_t> chroma(chromaStep * ((height - 1) / conversion.chromaHeight + 1), 0x80);
        const size_t pitch = width * conversion.bytesPerPixel;
        std::vector<uint8_t> out(pitch * height);
        const RECT rect = input.Rect();
        // The rectangle is passed unclipped; keeping to the pictures is up to the conversion.
        ConvertYuvRect(conversion, {luma.data(), chroma.data(), chroma.data(), width, chromaStep, chromaStep}, rect,
                       {out.data(), pitch, width, height}, AnyKernels());

        const RECT inside = Intersection(rect, RectFromSize(width, height));
        // Each white pixel adds three bytes of 0xFF.
        const int64_t white = std::ranges::count(out, 0xFF) / 3;
        EXPECT_GE(white, Width(inside) * Height(inside));
        // Leaves room for one extra pixel on each side: a 10 x 4 rectangle may whiten 40 to 72
        // pixels. One that lies outside the picture must whiten none.
        EXPECT_LE(white, IsEmpty(inside) ? 0 : (Width(inside) + 2) * (Height(inside) + 2));
        return white > 0;
    });
}

TEST_F(HostileInput, RectanglesAreCutAndGrownPointForPoint) {
    Try(10000, [&] {
        const RECT a = input.Rect();
        const RECT holes[] = {input.Rect(), input.Rect()};
        // Half of the points take the left edge of a hole and the top of a, where a mistake by one
        // would show.
        const _QWPoint point = input.OneIn(2) ? input.Point() : _QWPoint{holes[0].left, a.top};
        const auto covers = [&](const RECT& rect) { return Covers(rect, point); };
        // The bool compares as 0 or 1, so the remaining pieces must not overlap: a point of a
        // outside both holes lies in exactly one.
        EXPECT_EQ(std::ranges::count_if(SubtractRects(holes, a), covers),
                  covers(a) && std::ranges::none_of(holes, covers));
        // Here overlaps stay: a point of a that lies in both holes is covered twice.
        EXPECT_EQ(std::ranges::count_if(IntersectRects(a, holes), covers),
                  covers(a) ? std::ranges::count_if(holes, covers) : 0);

        const float scale = input.OneOf({0.5f, 0.3f, 1.7f, 0.0f, -1.0f, 1e30f, INFINITY, NAN});
        for (const RECT& grown : {InflateRectToEven(a, kSurface), InflateRectClipped(a, kSurface, input.Width()),
                                  InflateRectToScale(Intersection(a, kSurface), scale, kSurface)}) {
            EXPECT_TRUE(IsEmpty(grown) || RectContainsRect(kSurface, grown)) << grown;
            // Growing must not lose a point that was in both a and the surface; points outside the
            // surface may go.
            EXPECT_TRUE(covers(grown) || !covers(a) || !covers(kSurface)) << grown;
        }
        return covers(a);
    });
}

}  // namespace
}  // namespace tev::gfx

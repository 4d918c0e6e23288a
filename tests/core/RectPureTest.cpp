#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/Rect.h"
#include "tests/support/Printers.h"

namespace tev::gfx {
namespace {

using Rects = std::vector<RECT>;

bool Covers(const RECT& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

TEST(Rect, SubtractionGivesBandsThenSides) {
    EXPECT_EQ(SubtractRect({0, 0, 10, 10}, {2, 2, 5, 5}),
              (Rects{{0, 0, 10, 2}, {0, 5, 10, 10}, {0, 2, 2, 5}, {5, 2, 10, 5}}));
    EXPECT_EQ(SubtractRect({0, 0, 10, 10}, {10, 0, 20, 10}), (Rects{{0, 0, 10, 10}}));
    EXPECT_EQ(SubtractRects(Rects{{1, 1, 2, 2}, {-1, -1, 11, 11}}, {0, 0, 10, 10}), Rects{});
}

TEST(Rect, AppendedPiecesCoverTheUnionExactlyOnce) {
    std::mt19937 random(1);
    const auto next = [&] { return static_cast<int32_t>(random() % 20); };
    Rects given;
    Rects pieces;
    for (int i = 0; i < 12; ++i) {
        given.push_back(RectFromPositionSize(next(), next(), next() + 1, next() + 1));
        AppendSubtractRects(pieces, given.back());
    }
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const auto covers = [&](const RECT& rect) { return Covers(rect, x, y); };
            ASSERT_EQ(std::ranges::count_if(pieces, covers), std::ranges::any_of(given, covers) ? 1 : 0);
        }
    }
}

TEST(Rect, InflationStopsAtTheBounds) {
    const RECT bounds = {-100, -100, 100, 100};
    EXPECT_EQ(InflateRectToEven({3, 4, 7, 8}, bounds), (RECT{2, 2, 8, 10}));
    EXPECT_EQ(InflateRectToEven({-7, -8, -3, -4}, bounds), (RECT{-8, -10, -2, -2}));
    EXPECT_EQ(InflateRectToEven({3, 4, 7, 8}, {3, 4, 7, 8}), (RECT{3, 4, 7, 8}));
    EXPECT_EQ(InflateRectToScale({3, 4, 5, 8}, 0.5f, bounds), (RECT{2, 4, 6, 8}));
    EXPECT_EQ(InflateRectToScale({3, 3, 5, 5}, 0.25f, {1, 0, 7, 9}), (RECT{1, 0, 7, 8}));
    EXPECT_EQ(InflateRectClipped({0, 0, 95, 5}, bounds, 10), (RECT{-10, -10, 100, 15}));
}

TEST(Rect, NothingWrapsAtTheEndsOfTheRange) {
    const RECT all = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(Width(all), INT32_MAX);
    EXPECT_EQ(InflateRectToEven(all, all), all);
    EXPECT_EQ(InflateRectClipped({0, 0, 1, 1}, all, UINT32_MAX), all);
    EXPECT_EQ(InflateRectToScale({1, 1, 3, 3}, NAN, all), all);
    EXPECT_EQ(RectFromPositionSize(INT32_MAX - 1, 5, UINT32_MAX, 1), (RECT{INT32_MAX - 1, 5, INT32_MAX, 6}));
}

TEST(Rect, ClippedCopiesKeepTheirOffsetAndStayInside) {
    const int32_t places[] = {INT32_MIN, INT32_MIN + 3, -7, 0, 5, 15, 16, INT32_MAX - 3, INT32_MAX};
    const uint32_t widths[] = {0, 1, 9, 40, INT32_MAX, 1u << 31, UINT32_MAX};
    const RECT bounds = {0, 0, 16, 1};
    for (const int64_t from : places) {
        for (const int64_t to : places) {
            for (const int64_t width : widths) {
                RECT source = RectFromPositionSize(from, 0, width, 1);
                RECT destination = RectFromPositionSize(to, 0, width, 1);
                const bool visible =
                    ClipTogether(bounds, source, destination) && ClipTogether(bounds, destination, source);

                const int64_t first = std::max({int64_t{0}, -from, -to});
                const int64_t end = std::min({width, 16 - from, 16 - to});
                ASSERT_EQ(visible, first < end) << from << " to " << to << ", " << width << " wide";
                if (visible) {
                    EXPECT_EQ(source, RectFromEdges(from + first, 0, from + end, 1));
                    EXPECT_EQ(destination, RectFromEdges(to + first, 0, to + end, 1));
                }
            }
        }
    }
}

// A copy with nothing across one axis still tells how much of the other is inside.
TEST(Rect, AnEmptyAxisLeavesTheOtherClipped) {
    const RECT bounds = {0, 0, 64, 64};
    struct Case {
        CopyRects copy;
        std::pair<int32_t, int32_t> left;
    };
    const Case cases[] = {
        {{{0, 40, 0, 80}, {0, 40, 0, 80}}, {0, 24}},    {{{10, 5, 30, 5}, {50, 0, 70, 0}}, {14, 0}},
        {{{-8, 60, 8, 70}, {100, 0, 116, 10}}, {0, 4}}, {{{0, 0, 0, INT32_MAX}, {0, INT32_MIN, 0, -1}}, {0, 0}},
        {{{5, 3, 9, 3}, {5, 3, 9, 3}}, {4, 0}},
    };
    for (const auto& [copy, left] : cases) {
        const auto [source, destination] = ClipCopyRects(bounds, bounds, copy);
        for (const RECT& end : {source, destination})
            EXPECT_EQ(std::pair(Width(end), Height(end)), left) << copy.source.left;
    }
}

}  // namespace
}  // namespace tev::gfx

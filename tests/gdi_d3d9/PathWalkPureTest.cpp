/*
 * Walks path records with WalkPath and compares the moves and lines that reach a pen, together
 * with the bounds returned. The helpers build records that only point to their steps and segments,
 * so those must live until the walk is over. Further tests feed in lengths that overflow and null
 * pointers, and check that PixelsWithin turns bounds into an area that takes in the points
 * visited.
 */
#include <gtest/gtest.h>

#include "gdi_d3d9/gdi/PathWalk.h"
#include "tests/support/Printers.h"

namespace tev::gfx {
namespace {

// Keeps what it is told twice: as text for comparing the order, and as points for comparing
// positions.
struct RecordingPen : PathPen {
    void MoveTo(_QWPoint point) override { Record("M", point); }
    void LineTo(_QWPoint point) override { Record("L", point); }
    void EndPath() override { text += "end"; }

    void Record(const char* verb, _QWPoint point) {
        text += verb + std::to_string(point.x) + ',' + std::to_string(point.y) + ' ';
        points.push_back(point);
    }

    std::string text;
    std::vector<_QWPoint> points;
};

_QWPathSegment Segment(uint8_t turn, const std::vector<_QWPathStep>& steps) {
    return {turn, {}, static_cast<uint32_t>(steps.size()), steps.data()};
}

// The path points into the vector it is given. When that is a temporary, the path is good only
// within the same full expression, as in the calls below.
_QWPath Strokes(_QWPoint start, const std::vector<_QWPathSegment>& segments) {
    _QWPath path = {};
    path.start = start;
    path.count = static_cast<uint32_t>(segments.size());
    path.segments = segments.data();
    return path;
}

TEST(PathWalk, StrokesTurnStepAsideAndRunLong) {
    // In a step, 0x80 draws instead of moving, 0x40 first steps one pixel aside, and the low bits
    // are the length. The 77 is ignored because 0x85 already holds a length of 5; 0x80 holds 0, so
    // the 1000 counts.
    const std::vector<_QWPathStep> right = {{0x85, {}, 77}, {0xC3, {}, 0}};
    const std::vector<_QWPathStep> up = {{0x02, {}, 0}};
    const std::vector<_QWPathStep> left = {{0x80, {}, 1000}};
    RecordingPen pen;
    // Turns add up modulo 16: 0 goes right, 4 goes up, and 4 + 20 = 24 gives 8, which goes left.
    // The bounds end on the outermost points, not one past them.
    EXPECT_EQ(WalkPath(Strokes({10, 10}, {Segment(0, right), Segment(4, up), Segment(20, left)}), pen),
              (RECT{-982, 7, 18, 10}));
    EXPECT_EQ(pen.text, "M10,10 L15,10 M15,9 L18,9 M18,9 M18,7 M18,7 L-982,7 end");
}

TEST(PathWalk, LinesCountTheStartAmongTheirBounds) {
    const _QWPathLine lines[] = {{{5, 6}, {7, 8}}, {{20, 6}, {9, 30}}};
    _QWPath path = {};
    path.flags = _QWPath::kKindLines;
    path.start = {1, 2};
    path.count = 2;
    path.lines = lines;
    RecordingPen pen;
    EXPECT_EQ(WalkPath(path, pen), (RECT{1, 2, 20, 30}));
    EXPECT_EQ(pen.text, "M1,2 M5,6 L7,8 M20,6 L9,30 end");

    // A path of unknown kind is no error: it has no bounds, and the pen hears nothing, not even
    // the end.
    path.flags = 2;
    pen = {};
    EXPECT_EQ(WalkPath(path, pen), kNoBounds);
    EXPECT_EQ(pen.text, "");
}

TEST(PathWalk, SurvivesHostileRecords) {
    // Three runs of 2^32 - 1 pixels stop at the limits of the coordinates instead of wrapping
    // round.
    const std::vector<_QWPathStep> far(3, {0xC0, {}, UINT32_MAX});
    EXPECT_EQ(PathBounds(Strokes({1, -1}, {Segment(1, far)})), (RECT{1, INT32_MIN, INT32_MAX, 0}));

    EXPECT_FALSE(PathBounds(Strokes({}, {{0, {}, 1, nullptr}})));
    _QWPath missing = {};
    missing.count = 1;
    EXPECT_FALSE(PathBounds(missing));
    // A count with its top bit set is taken as no segments, so the null pointer is not refused
    // this time.
    missing.count = 0x80000000;
    EXPECT_EQ(PathBounds(missing), kNoBounds);
    EXPECT_TRUE(IsEmpty(PixelsWithin(kNoBounds)));
}

TEST(PathWalk, PixelsWithinCoverEveryPointVisited) {
    const std::vector<_QWPathStep> steps = {{0xC4, {}, 0}};
    for (uint8_t direction = 0; direction < 16; ++direction) {
        RecordingPen pen;
        // Bounds end on the last point itself, so the area has to reach one pixel further to hold
        // that point's pixel.
        const RECT pixels = PixelsWithin(WalkPath(Strokes({100, 100}, {Segment(direction, steps)}), pen).value());
        for (const _QWPoint point : pen.points)
            EXPECT_TRUE(RectContainsRect(pixels, RectFromPositionSize(point.x, point.y, 1, 1))) << pen.text;
    }
}

}  // namespace
}  // namespace tev::gfx

#include "gdi_d3d9/gdi/PathWalk.h"

#include "core/Rect.h"

namespace tev::gfx {
namespace {

struct Direction {
    _QWPoint unit;
    _QWPoint side;
};

constexpr Direction kDirections[] = {
    {{1, 0}, {0, -1}},  {{1, -1}, {0, 1}},  {{1, -1}, {-1, 0}}, {{0, -1}, {1, 0}},
    {{0, -1}, {-1, 0}}, {{-1, -1}, {1, 0}}, {{-1, -1}, {0, 1}}, {{-1, 0}, {0, -1}},
    {{-1, 0}, {0, 1}},  {{-1, 1}, {0, -1}}, {{-1, 1}, {1, 0}},  {{0, 1}, {-1, 0}},
    {{0, 1}, {1, 0}},   {{1, 1}, {-1, 0}},  {{1, 1}, {0, -1}},  {{1, 0}, {0, 1}},
};

_QWPoint Advanced(_QWPoint from, _QWPoint unit, int64_t count) {
    return {Saturate(from.x + unit.x * count), Saturate(from.y + unit.y * count)};
}

void Extend(RECT& bounds, _QWPoint point) {
    ExtendRectToPoint(bounds, point.x, point.y);
}

std::optional<RECT> WalkStrokes(_QWPoint position, std::span<const _QWPathSegment> segments, PathPen& pen) {
    RECT bounds = kNoBounds;
    size_t heading = 0;
    for (const _QWPathSegment& segment : segments) {
        if (segment.stepCount > 0 && !segment.steps)
            return std::nullopt;
        heading = (heading + segment.directionChange) % std::size(kDirections);
        const Direction& direction = kDirections[heading];
        pen.MoveTo(position);
        for (const _QWPathStep& step : std::span(segment.steps, segment.stepCount)) {
            Extend(bounds, position);
            if (step.code & _QWPathStep::kSideStep) {
                position = Advanced(position, direction.side, 1);
                pen.MoveTo(position);
            }
            const uint32_t shortLength = step.code & _QWPathStep::kLengthMask;
            position = Advanced(position, direction.unit, shortLength != 0 ? shortLength : step.longLength);
            Extend(bounds, position);
            if (step.code & _QWPathStep::kDraw)
                pen.LineTo(position);
            else
                pen.MoveTo(position);
        }
    }
    pen.EndPath();
    return bounds;
}

RECT WalkLines(_QWPoint start, std::span<const _QWPathLine> lines, PathPen& pen) {
    RECT bounds = kNoBounds;
    pen.MoveTo(start);
    for (const _QWPathLine& line : lines) {
        for (const _QWPoint point : {start, line.from, line.to})
            Extend(bounds, point);
        pen.MoveTo(line.from);
        pen.LineTo(line.to);
    }
    pen.EndPath();
    return bounds;
}

}  // namespace

std::optional<RECT> WalkPath(const _QWPath& path, PathPen& pen) {
    const uint8_t kind = path.flags & _QWPath::kKindMask;
    if (kind != _QWPath::kKindStrokes && kind != _QWPath::kKindLines)
        return kNoBounds;
    // The protocol's count is signed.
    const size_t count = path.count <= INT32_MAX ? path.count : 0;
    if (count > 0 && !path.segments)
        return std::nullopt;
    if (kind == _QWPath::kKindStrokes)
        return WalkStrokes(path.start, {path.segments, count}, pen);
    return WalkLines(path.start, {path.lines, count}, pen);
}

std::optional<RECT> PathBounds(const _QWPath& path) {
    PathPen lifted;
    return WalkPath(path, lifted);
}

RECT VertexBounds(std::span<const _QWGradientVertex> vertices) {
    RECT bounds = kNoBounds;
    for (const _QWGradientVertex& vertex : vertices)
        ExtendRectToPoint(bounds, vertex.x, vertex.y);
    return bounds;
}

// A side step starts a line one pixel outside the bounds.
RECT PixelsWithin(const RECT& bounds) {
    return RectFromEdges(int64_t{bounds.left} - 1, int64_t{bounds.top} - 1, int64_t{bounds.right} + 2,
                         int64_t{bounds.bottom} + 2);
}

}  // namespace tev::gfx

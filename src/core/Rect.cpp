#include "core/Rect.h"

#include <cmath>

namespace tev::gfx {
namespace {

int64_t EvenBelow(int64_t edge) {
    return (edge - 1) & ~int64_t{1};
}

int64_t EvenAbove(int64_t edge) {
    return (edge + 2) & ~int64_t{1};
}

int64_t AlignEdge(int64_t edge, int direction, float scale, int64_t limit) {
    // No window is wider; beyond that the search would only stall on absurd bounds or scales.
    constexpr int kMaxSteps = 1 << 16;
    for (int step = 0; step < kMaxSteps && (limit - edge) * direction > 0; ++step, edge += direction) {
        if (IsWholeNumber(static_cast<float>(edge) * scale))
            return edge;
    }
    return limit;
}

}  // namespace

std::vector<RECT> IntersectRects(const RECT& boundary, std::span<const RECT> rects) {
    std::vector<RECT> inside;
    inside.reserve(rects.size());
    for (const RECT& rect : rects) {
        if (const RECT common = Intersection(boundary, rect); !IsEmpty(common))
            inside.push_back(common);
    }
    return inside;
}

std::vector<RECT> SubtractRect(const RECT& a, const RECT& b) {
    const RECT hole = Intersection(a, b);
    if (IsEmpty(hole))
        return {a};
    std::vector<RECT> pieces = {{a.left, a.top, a.right, hole.top},
                                {a.left, hole.bottom, a.right, a.bottom},
                                {a.left, hole.top, hole.left, hole.bottom},
                                {hole.right, hole.top, a.right, hole.bottom}};
    std::erase_if(pieces, IsEmpty);
    return pieces;
}

std::vector<RECT> SubtractRects(std::span<const RECT> removed, const RECT& a) {
    std::vector<RECT> rest = {a};
    std::vector<RECT> next;
    for (const RECT& hole : removed) {
        next.clear();
        for (const RECT& piece : rest) {
            if (Intersects(piece, hole))
                std::ranges::copy(SubtractRect(piece, hole), std::back_inserter(next));
            else
                next.push_back(piece);
        }
        rest.swap(next);
        if (rest.empty())
            break;
    }
    return rest;
}

std::vector<RECT> AppendSubtractRects(std::vector<RECT>& covered, const RECT& a) {
    std::vector<RECT> pieces = SubtractRects(covered, a);
    covered.insert(covered.end(), pieces.begin(), pieces.end());
    return pieces;
}

void RemoveFromRects(std::vector<RECT>& rects, const RECT& a) {
    if (std::ranges::none_of(rects, [&](const RECT& rect) { return Intersects(rect, a); }))
        return;
    std::vector<RECT> rest;
    for (const RECT& rect : rects)
        std::ranges::copy(SubtractRect(rect, a), std::back_inserter(rest));
    rects = std::move(rest);
}

RECT GetBoundingRect(std::span<const RECT> rects) {
    RECT box = rects.empty() ? RECT{} : rects.front();
    for (const RECT& rect : rects) {
        box = {std::min(box.left, rect.left), std::min(box.top, rect.top), std::max(box.right, rect.right),
               std::max(box.bottom, rect.bottom)};
    }
    return box;
}

RECT InflateRectToEven(const RECT& rect, const RECT& bounds) {
    return ClipEdges(EvenBelow(rect.left), EvenBelow(rect.top), EvenAbove(rect.right), EvenAbove(rect.bottom), bounds);
}

RECT InflateRectToScale(const RECT& rect, float scale, const RECT& bounds) {
    return RectFromEdges(AlignEdge(rect.left, -1, scale, bounds.left), AlignEdge(rect.top, -1, scale, bounds.top),
                         AlignEdge(rect.right, 1, scale, bounds.right),
                         AlignEdge(rect.bottom, 1, scale, bounds.bottom));
}

RECT InflateRectClipped(const RECT& rect, const RECT& bounds, uint32_t margin) {
    const int64_t n = margin;
    return ClipEdges(rect.left - n, rect.top - n, rect.right + n, rect.bottom + n, bounds);
}

bool IsWholeNumber(float value) {
    return std::floor(value) == value;
}

CopyRects ClipCopyRects(const RECT& sourceBoundary, const RECT& destinationBoundary, const CopyRects& copy) {
    const auto& [from, to] = copy;
    const int64_t dx = int64_t{to.left} - from.left;
    const int64_t dy = int64_t{to.top} - from.top;
    // The destination's own far edges count too, because it may have been cut short at the end of the range.
    const RECT kept =
        ClipEdges(ClipEdges(from, sourceBoundary),
                  RectFromEdges(int64_t{destinationBoundary.left} - dx, int64_t{destinationBoundary.top} - dy,
                                std::min<int64_t>(to.right, destinationBoundary.right) - dx,
                                std::min<int64_t>(to.bottom, destinationBoundary.bottom) - dy));
    const RECT source = {kept.left, kept.top, std::max(kept.left, kept.right), std::max(kept.top, kept.bottom)};
    return {source, Moved(source, dx, dy)};
}

bool ClipTogether(const RECT& boundary, RECT& clipped, RECT& follower) {
    constexpr RECT kAnywhere = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    const CopyRects copy = ClipCopyRects(boundary, kAnywhere, {clipped, follower});
    if (IsEmpty(copy.source))
        return false;
    clipped = copy.source;
    follower = copy.destination;
    return true;
}

bool ReadsWithinCapacity(const RECT& rect, uint32_t bitsPerPixel, uint32_t pitch, uint32_t capacity) {
    if (capacity == 0 || IsEmpty(rect))
        return true;
    if (rect.left < 0 || rect.top < 0)
        return false;
    const uint64_t lastRowEnd = bitsPerPixel == 0 ? pitch : (uint64_t{uint32_t(rect.right)} * bitsPerPixel + 7) / 8;
    return uint64_t{pitch} * (uint32_t(rect.bottom) - 1) + lastRowEnd <= capacity;
}

}  // namespace tev::gfx

// Rectangle arithmetic. Nothing here overflows: an edge that would pass the end of the 32-bit range stops at it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "vistrel/Types.h"

constexpr bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace tev::gfx {

struct PixelSize {
    uint32_t width = 0;
    uint32_t height = 0;

    bool operator==(const PixelSize&) const = default;
};

// Whether neither side is longer than `largest`'s. A side of 0 passes.
constexpr bool NoLargerThan(PixelSize size, PixelSize largest) {
    return size.width <= largest.width && size.height <= largest.height;
}

// Whether a window, a swap chain or a texture can have the size, when none can be larger than `largest`.
constexpr bool Fits(PixelSize size, PixelSize largest) {
    return size.width != 0 && size.height != 0 && NoLargerThan(size, largest);
}

constexpr int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

constexpr RECT RectFromEdges(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return {Saturate(left), Saturate(top), Saturate(right), Saturate(bottom)};
}

constexpr RECT RectFromPositionSize(int64_t x, int64_t y, int64_t width, int64_t height) {
    return RectFromEdges(x, y, x + width, y + height);
}

constexpr RECT RectFromSize(int64_t width, int64_t height) {
    return RectFromEdges(0, 0, width, height);
}

constexpr RECT Moved(const RECT& rect, int64_t dx, int64_t dy) {
    return RectFromEdges(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
}

// Negative for an inverted rectangle.
constexpr int32_t Width(const RECT& rect) {
    return Saturate(int64_t{rect.right} - rect.left);
}

constexpr int32_t Height(const RECT& rect) {
    return Saturate(int64_t{rect.bottom} - rect.top);
}

// An inverted rectangle is 0 wide or high.
constexpr PixelSize SizeOf(const RECT& rect) {
    return {static_cast<uint32_t>(std::max(Width(rect), 0)), static_cast<uint32_t>(std::max(Height(rect), 0))};
}

constexpr bool HaveSameSize(const RECT& a, const RECT& b) {
    return Width(a) == Width(b) && Height(a) == Height(b);
}

// True of an inverted rectangle too.
constexpr bool IsEmpty(const RECT& rect) {
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

constexpr bool IsInverted(const RECT& rect) {
    return rect.left > rect.right || rect.top > rect.bottom;
}

constexpr bool IsRectEmptyZero(const RECT& rect) {
    return rect == RECT{};
}

constexpr bool RectContainsRect(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Each edge moved inside `bounds`: inverted when the rectangle does not meet them.
constexpr RECT ClipEdges(int64_t left, int64_t top, int64_t right, int64_t bottom, const RECT& bounds) {
    return RectFromEdges(std::max<int64_t>(left, bounds.left), std::max<int64_t>(top, bounds.top),
                         std::min<int64_t>(right, bounds.right), std::min<int64_t>(bottom, bounds.bottom));
}

constexpr RECT ClipEdges(const RECT& rect, const RECT& bounds) {
    return ClipEdges(rect.left, rect.top, rect.right, rect.bottom, bounds);
}

// All zero when they do not meet.
constexpr RECT Intersection(const RECT& a, const RECT& b) {
    const RECT common = ClipEdges(a, b);
    return IsEmpty(common) ? RECT{} : common;
}

constexpr bool Intersects(const RECT& a, const RECT& b) {
    return !IsEmpty(Intersection(a, b));
}

constexpr void ExtendRectToPoint(RECT& rect, int32_t x, int32_t y) {
    rect = {std::min<int32_t>(rect.left, x), std::min<int32_t>(rect.top, y), std::max<int32_t>(rect.right, x),
            std::max<int32_t>(rect.bottom, y)};
}

// The non-empty intersections, in order.
std::vector<RECT> IntersectRects(const RECT& boundary, std::span<const RECT> rects);

// a minus b: the bands above and below, then the pieces to the left and to the right.
std::vector<RECT> SubtractRect(const RECT& a, const RECT& b);
std::vector<RECT> SubtractRects(std::span<const RECT> removed, const RECT& a);

// The pieces of `a` that `covered` lacks, which are also appended to it.
std::vector<RECT> AppendSubtractRects(std::vector<RECT>& covered, const RECT& a);

// Takes `a` out of the area that the rectangles cover.
void RemoveFromRects(std::vector<RECT>& rects, const RECT& a);

// All zero for no rectangles.
RECT GetBoundingRect(std::span<const RECT> rects);

// Moves each edge outward to the next even coordinate strictly beyond it.
RECT InflateRectToEven(const RECT& rect, const RECT& bounds);

// Moves each edge outward until it scales to a whole pixel.
RECT InflateRectToScale(const RECT& rect, float scale, const RECT& bounds);

RECT InflateRectClipped(const RECT& rect, const RECT& bounds, uint32_t margin);

bool IsWholeNumber(float value);

// The two ends of a copy.
struct CopyRects {
    RECT source;
    RECT destination;
};

// Clips each end of a copy to its boundary, and trims the other by as much, each axis on its own: across an axis that
// has nothing left both come out 0 wide or high, and the other axis is clipped all the same. Where both axes have
// something left, the rectangles have one size, lie inside their boundaries and keep their offset.
CopyRects ClipCopyRects(const RECT& sourceBoundary, const RECT& destinationBoundary, const CopyRects& copy);

// Clips `clipped` to the boundary, and trims `follower` by as much. False, with both unchanged, when nothing is left.
bool ClipTogether(const RECT& boundary, RECT& clipped, RECT& follower);

// Whether `capacity` bytes hold what a copy of `rect` reads from a picture whose rows are `pitch` bytes apart: from the
// first byte to the end of the rectangle's last pixel. Of a format whose depth is not known, 0 bits, whole rows are
// read. A capacity of 0 is one that is not known, and holds any rectangle; an empty rectangle reads nothing.
bool ReadsWithinCapacity(const RECT& rect, uint32_t bitsPerPixel, uint32_t pitch, uint32_t capacity);

}  // namespace tev::gfx

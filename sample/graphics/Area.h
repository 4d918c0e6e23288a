#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace sample {

// A rectangle wide enough that sums of 32-bit arguments cannot overflow it.
struct Area {
    // Well inside the range of coordinates that GDI handles.
    static constexpr int64_t kLimit = 1 << 24;

    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;

    static Area Of(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
    static Area At(int64_t x, int64_t y, int64_t width, int64_t height) { return {x, y, x + width, y + height}; }
    static Area Drawable() { return {-kLimit, -kLimit, kLimit, kLimit}; }

    bool IsEmpty() const { return left >= right || top >= bottom; }
    bool Contains(int64_t x, int64_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    Area Moved(int64_t dx, int64_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }

    // All zero when they do not meet.
    Area operator&(const Area& other) const {
        const Area common = {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                             std::min(bottom, other.bottom)};
        return common.IsEmpty() ? Area{} : common;
    }

    // For an area that has been clipped.
    int X() const { return static_cast<int>(left); }
    int Y() const { return static_cast<int>(top); }
    int Width() const { return static_cast<int>(right - left); }
    int Height() const { return static_cast<int>(bottom - top); }
};

}  // namespace sample

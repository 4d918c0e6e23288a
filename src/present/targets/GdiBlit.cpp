/*
 * Holds the GDI drawing steps: plain copies, black fills and blends, and the stretching of a
 * changed area. StretchDirtyRects merges the dirty rectangles into one, widens it to edges that
 * scale exactly, and draws it with a single StretchBlt. Source and destination areas are both
 * derived from that widened part, so a partial redraw matches the picture around it.
 */
#include "present/targets/GdiBlit.h"

#include "core/log/Trace.h"

namespace tev::gfx {
namespace {

// Far beyond any desktop, and well within the range of coordinates that GDI can scale.
constexpr int32_t kLargestSide = 1 << 20;

// Widens a part of a picture until its edges fall on whole pixels of the stretched picture, so that it is stretched
// just as it would be within the whole, and leaves no seam.
RECT AlignToScale(const RECT& part, const RECT& whole, SIZE stretched) {
    const auto factor = [](LONG to, LONG from) { return static_cast<float>(to) / static_cast<float>(from); };
    // Each axis has its own factor, so each call supplies only the two edges of its axis. `whole`
    // starts at (0, 0), which makes its right and bottom the width and height to divide by;
    // neither may be 0.
    const RECT across = InflateRectToScale(part, factor(stretched.cx, whole.right), whole);
    const RECT down = InflateRectToScale(part, factor(stretched.cy, whole.bottom), whole);
    return {across.left, down.top, across.right, down.bottom};
}

RECT Scaled(const RECT& part, const RECT& whole, SIZE stretched) {
    // MulDiv multiplies in 64 bits and rounds to the nearest: at 1920 stretched to 1280, an edge
    // at 300 lands on 200.
    return {MulDiv(part.left, stretched.cx, whole.right), MulDiv(part.top, stretched.cy, whole.bottom),
            MulDiv(part.right, stretched.cx, whole.right), MulDiv(part.bottom, stretched.cy, whole.bottom)};
}

}  // namespace

void SetHalftone(HDC dc) {
    SetStretchBltMode(dc, HALFTONE);
    // GDI asks for the brush origin to be set after HALFTONE is chosen, or the brush may be
    // misaligned.
    SetBrushOrgEx(dc, 0, 0, nullptr);
}

// The size is taken from `to`; only the top left corner of `from` counts.
bool CopyPixels(HDC destination, const RECT& to, HDC source, const RECT& from) {
    return BitBlt(destination, to.left, to.top, Width(to), Height(to), source, from.left, from.top, SRCCOPY);
}

bool FillBlack(HDC dc, const RECT& rect) {
    return FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

bool BlendBlack(HDC dc, const RECT& rect, HDC black, uint8_t alpha) {
    const int width = Width(rect);
    const int height = Height(rect);
    // The black is read from (0, 0) wherever the rectangle lies. With no per-pixel alpha, the
    // constant one decides alone: 51 of 255 takes a fifth of the brightness away.
    return AlphaBlend(dc, rect.left, rect.top, width, height, black, 0, 0, width, height, {AC_SRC_OVER, 0, alpha, 0});
}

RenderResult StretchDirtyRects(HDC destination, SIZE size, HDC source, const RECT& view,
                               std::span<const RECT> dirtyRects) {
    const RECT changed = GetBoundingRect(IntersectRects(view, dirtyRects));
    // An empty area or destination counts as done, not as a failure. Past this point the view is
    // not empty either, so the divisions by its size are sound.
    if (IsEmpty(changed) || size.cx <= 0 || size.cy <= 0) {
        TRACE_INFO("nothing to present", view);
        return RenderResult::Done;
    }
    if (std::max<int32_t>({Width(view), Height(view), size.cx, size.cy}) > kLargestSide) {
        TRACE_ERROR("too large to stretch", view, size.cx, size.cy);
        return RenderResult::StepFailed;
    }
    const RECT whole = RectFromSize(Width(view), Height(view));
    // Relative to the view's corner, as the scaling helpers expect. Going to 64 bits before the
    // negation keeps the lowest coordinate from overflowing.
    const RECT grown = Moved(InflateRectToEven(changed, view), -int64_t{view.left}, -int64_t{view.top});
    const RECT part = AlignToScale(grown, whole, size);
    // Only the source needs the view's corner back: a part at (200, 100) of a view that starts at
    // (100, 100) is read from (300, 200).
    const RECT from = Moved(part, view.left, view.top);
    const RECT to = Scaled(part, whole, size);
    if (StretchBlt(destination, to.left, to.top, Width(to), Height(to), source, from.left, from.top, Width(from),
                   Height(from), SRCCOPY))
        return RenderResult::Done;
    TRACE_ERROR("StretchBlt failed", destination, source, from, to);
    return RenderResult::StepFailed;
}

}  // namespace tev::gfx

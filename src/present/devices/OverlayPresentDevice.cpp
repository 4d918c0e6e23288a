/*
 * Decides which parts of the overlay copy are refreshed in a frame and which are presented.
 * BeginOverlay refreshes the dirty rectangles and the places of the last frame's outlines,
 * DrawDimEffect goes over the same list, and EndOverlay adds the old and new outline places to the
 * dirty rectangles before the windows are presented. copyValid_ ties the frames together: once it
 * is false, the next required overlay starts with the whole LVB.
 */
#include "present/devices/OverlayPresentDevice.h"

#include <algorithm>

#include "core/RectReports.h"

namespace tev::gfx {
namespace {

// They pile up for as long as nothing is presented.
constexpr size_t kMaxOutlines = 1 << 13;

float ClampChannel(float channel) {
    // The comparison is false for a NaN as well, which therefore becomes 0 and is fit for the cast
    // to a byte.
    return channel > 0 ? std::min(channel, 1.0f) : 0;
}

// Draws the same pixels inside the LVB, with coordinates that every graphics interface can take.
RECT ClampOutline(const RECT& outline, const RECT& lvb) {
    constexpr int64_t kMargin = 2;
    // On an LVB 1920 wide, a left edge of -500 becomes -2 and a right edge of 5000 becomes 1922,
    // so edges that were out of sight stay so.
    const auto clamp = [](int64_t edge, int64_t size) { return std::clamp(edge, -kMargin, size + kMargin); };
    const auto [left, right] = std::minmax(outline.left, outline.right);
    const auto [top, bottom] = std::minmax(outline.top, outline.bottom);
    return RectFromEdges(clamp(left, lvb.right), clamp(top, lvb.bottom), clamp(right, lvb.right),
                         clamp(bottom, lvb.bottom));
}

}  // namespace

void OverlayPresentDevice::Terminate() {
    PresentDevice::Terminate();
    outlines_.clear();
    currentOverlayRects_.clear();
    lastOverlayRects_.clear();
    refreshed_.clear();
    InvalidateOverlayCopy();
}

bool OverlayPresentDevice::AddVisualizationRect(const VisualizationRect* outline) {
    if (!outline || outlines_.size() >= kMaxOutlines)
        return false;
    outlines_.push_back({ClampOutline(outline->rect, LvbRect()), ClampChannel(outline->red),
                         ClampChannel(outline->green), ClampChannel(outline->blue)});
    return true;
}

void OverlayPresentDevice::CollectRectsToRefresh() {
    refreshedOutlineAreas_ = 0;
    if (!OwnsOverlayCopy()) {
        refreshed_ = {LvbRect()};
        return;
    }
    // The outlines' areas first, while they are listed apart.
    std::vector<RECT> stale = lastOverlayRects_;
    stale.insert(stale.end(), dirtyRects_.begin(), dirtyRects_.end());
    const size_t listed = stale.size();
    CollapseDirtyRectsToBoundingRect(stale, 0);
    // A collapse changes the length of the list, and the outline areas can then no longer be told
    // from the rest. The count is 0 in that case, and the test at the end of the loop below never
    // matches.
    const size_t outlineAreas = stale.size() == listed ? lastOverlayRects_.size() : 0;
    if (HasPanelToDraw() && !dimmed_)
        stale.push_back(panelRect_);
    refreshed_.clear();
    for (size_t index = 0; index < stale.size(); ++index) {
        // Only what the earlier rectangles do not cover is added, so that a dim layer is not
        // blended twice over a pixel.
        if (const RECT rect = Intersection(stale[index], LvbRect()); !IsEmpty(rect))
            AppendSubtractRects(refreshed_, rect);
        if (index + 1 == outlineAreas)
            refreshedOutlineAreas_ = refreshed_.size();
    }
}

// After a failure here or in the dimming, the next frame starts over.
bool OverlayPresentDevice::BeginOverlay() {
    if (!IsOverlayRequired() || !PrepareOverlayCopy()) {
        InvalidateOverlayCopy();
        return !IsOverlayRequired();
    }
    if (!copyValid_)
        AddDirtyRect(LvbRect(), true);
    CollectRectsToRefresh();
    // With nothing stale the copy counts as valid and the refresh is not called.
    copyValid_ = refreshed_.empty() || RefreshOverlayCopy(refreshed_);
    return copyValid_;
}

bool OverlayPresentDevice::DrawDimEffect() {
    if (!dimmed_ || !IsOverlayRequired() || refreshed_.empty())
        return true;
    copyValid_ = DimOverlayCopy(refreshed_);
    return copyValid_;
}

void OverlayPresentDevice::MarkPanelDirty() {
    AddDirtyRect(Intersection(panelRect_, LvbRect()), true);
}

void OverlayPresentDevice::RememberOutlines() {
    if (!IsOverlayRequired())
        return;
    // Four thin strips stand for an outline rather than its whole area, so a large outline does
    // not make its inside dirty.
    for (const VisualizationRect& outline : outlines_) {
        const auto [left, top, right, bottom] = outline.rect;
        for (const RECT& line : {RECT{left, top, right, top}, RECT{left, bottom, right, bottom},
                                 RECT{left, top, left, bottom}, RECT{right, top, right, bottom}}) {
            if (const RECT covered = InflateRectClipped(line, LvbRect(), 1); !IsEmpty(covered))
                currentOverlayRects_.push_back(covered);
        }
    }
}

bool OverlayPresentDevice::EndOverlay() {
    // The last frame's places have just been wiped and this frame's have just been drawn on, so
    // both have to reach the windows.
    for (const auto* rects : {&lastOverlayRects_, &currentOverlayRects_}) {
        for (const RECT& rect : *rects)
            AddDirtyRect(rect, true);
    }
    lastOverlayRects_.swap(currentOverlayRects_);
    currentOverlayRects_.clear();
    return true;
}

}  // namespace tev::gfx

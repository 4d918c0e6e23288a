#pragma once

#include <span>
#include <vector>

#include "present/devices/PresentDevice.h"

namespace tev::gfx {

// The book-keeping of the overlays, whatever they are drawn with.
//
// They are drawn on a copy of the LVB. A frame first refreshes the copy where it is out of date, which also wipes the
// last frame's outlines and panel. The dim layer then goes over exactly those places, so every pixel gets it once, and
// a frame costs what it changed.
class OverlayPresentDevice : public PresentDevice {
public:
    void Terminate() override;
    bool AddVisualizationRect(const VisualizationRect* outline) final;

protected:
    void ClearVisualizationRects() final { outlines_.clear(); }
    // Does nothing while no copy is shown.
    bool BeginOverlay() final;
    bool DrawDimEffect() final;
    // Marks this frame's outlines and the last one's as dirty.
    bool EndOverlay() override;

    // Makes the copy and whatever draws on it, if they are missing.
    virtual bool PrepareOverlayCopy() = 0;
    // Both get the same rectangles: at least one, inside the LVB, and not overlapping.
    virtual bool RefreshOverlayCopy(std::span<const RECT> rects) = 0;
    virtual bool DimOverlayCopy(std::span<const RECT> rects) = 0;
    // False when others draw on the copy between frames: each frame then refreshes all of it.
    virtual bool OwnsOverlayCopy() const { return true; }
    // How many of the rectangles that RefreshOverlayCopy gets, from the first, are where the last frame's outlines
    // were.
    size_t RefreshedOutlineAreas() const { return refreshedOutlineAreas_; }
    // Has the next frame refresh and present the whole LVB. A new copy needs that.
    void InvalidateOverlayCopy() { copyValid_ = false; }

    bool HasOutlinesToDraw() const { return context_->IsVisualizationEnabled() && !outlines_.empty(); }
    // Not inverted, at most a few pixels outside the LVB, and with channels from 0 to 1. All four edges are drawn,
    // the right and the bottom one too.
    const std::vector<VisualizationRect>& Outlines() const { return outlines_; }
    // Call it before drawing them, so that the next frame wipes them even if the drawing fails half way.
    void RememberOutlines();

    bool HasPanelToDraw() const { return context_->IsVisualInst() && IsOverlayRequired(); }
    void MarkPanelDirty();

    float DimOpacity() const { return static_cast<float>(100 - dimPercentage_) / 100; }
    // 0 while the picture is not dimmed.
    uint8_t DimAlpha() const { return dimmed_ ? static_cast<uint8_t>((100 - dimPercentage_) * 255 / 100) : 0; }

private:
    void CollectRectsToRefresh();

    std::vector<VisualizationRect> outlines_;
    std::vector<RECT> currentOverlayRects_;
    std::vector<RECT> lastOverlayRects_;
    std::vector<RECT> refreshed_;
    size_t refreshedOutlineAreas_ = 0;
    bool copyValid_ = false;
};

// A colour channel of an outline, as a byte.
constexpr uint8_t ChannelByte(float channel) {
    return static_cast<uint8_t>(channel * 255);
}

}  // namespace tev::gfx

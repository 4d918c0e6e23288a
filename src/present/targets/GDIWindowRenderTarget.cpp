/*
 * Picks the part of the LVB's context to show and the size to show it at, then leaves the
 * stretching to StretchDirtyRects.
 */
#include "present/targets/GDIWindowRenderTarget.h"

#include "core/host/VornMode.h"
#include "core/log/Log.h"
#include "present/targets/GdiBlit.h"

namespace tev::gfx {

bool GDIWindowRenderTarget::Init(const std::shared_ptr<IWindow>& window) {
    window_ = window;
    return window_ != nullptr;
}

RenderResult GDIWindowRenderTarget::Present(std::span<const RECT> dirtyRects, const PresentGeometry& geometry) {
    if (!window_ || !lvb_) {
        LogError("%s :: one of the resource is null. Window = %p, lvbHDC = %p",
                 "tev::gfx::GDIWindowRenderTarget::Present", window_.get(), lvb_);
        return RenderResult::ResourceMissing;
    }
    const bool scrolling = RendererVornMode().scrolling;
    const RECT view = scrolling ? geometry.View() : window_->GetSessionRect();
    // Scrolling shows the view at its own size. Otherwise the session rectangle is stretched to
    // the window: 1920 x 1080 in a window of 960 x 540 is halved.
    const RECT place = scrolling ? view : window_->GetWindowRect();

    const WindowDC dc(window_->GetHwnd());
    // Set for each frame, because a common window context comes back from GetDC with default
    // attributes.
    if (halftone_)
        SetHalftone(dc.Get());
    return Presented(
        StretchDirtyRects(dc.Get(), {Width(place), Height(place)}, lvb_, view, ChangesToShow(dirtyRects, view)));
}

}  // namespace tev::gfx

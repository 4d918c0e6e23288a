/*
 * Shows an application window by stretching a GDI picture into the context that the host keeps for
 * it. ForSurface makes a target only for surfaces with a context of their own and, if asked to,
 * sets up a darkened copy. Each Present first brings that copy up to date within the dirty
 * rectangles, then stretches from it instead of from the source.
 */
#include "present/targets/GDISeamlessRenderTarget.h"

#include "core/log/Trace.h"
#include "present/SurfacePicture.h"
#include "present/targets/GdiBlit.h"

namespace tev::gfx {

HDC GDISeamlessRenderTarget::PictureDC(const GfxSurface* surface) {
    const auto* const picture = dynamic_cast<const GdiPicture*>(surface);
    return picture ? picture->GetPictureDC() : nullptr;
}

std::unique_ptr<SeamlessRenderTarget> GDISeamlessRenderTarget::ForSurface(const GfxSurface* surface, uint8_t dimAlpha) {
    const HDC dc = PictureDC(surface);
    if (!dc)
        return nullptr;
    auto target = std::make_unique<GDISeamlessRenderTarget>(dc);
    if (dimAlpha != 0) {
        const RECT bounds = RectFromSize(surface->GetWidth(), surface->GetHeight());
        DimmedCopy copy = {bounds, dimAlpha, {dc, bounds.right, bounds.bottom}, {dc, bounds.right, bounds.bottom}};
        // All three steps must succeed before the copy is used; otherwise the target is still
        // returned and shows the source undimmed.
        if (copy.picture && copy.black && FillBlack(copy.black.Get(), bounds))
            target->dimmed_ = std::move(copy);
    }
    return target;
}

// Gives the context to show: the source itself when it is not to be dimmed, or cannot be.
HDC GDISeamlessRenderTarget::UpdateDimmedCopy(std::span<const RECT> dirtyRects) {
    if (!dimmed_)
        return source_;
    const HDC copy = dimmed_->picture.Get();
    const RECT changed = GetBoundingRect(IntersectRects(dimmed_->bounds, dirtyRects));
    // Fresh pixels have to be copied before the black is blended, or the area would darken with
    // each frame: at an alpha of 128 a value of 200 becomes about 100, and a second blend would
    // make it 50. Without changes the copy is still good as it is.
    if (IsEmpty(changed) || (CopyPixels(copy, changed, source_, changed) &&
                             BlendBlack(copy, changed, dimmed_->black.Get(), dimmed_->alpha)))
        return copy;
    TRACE_ERROR("dimming failed", desc_.hostId, changed);
    desc_.moved = true;  // the next frame starts over
    return source_;
}

RenderResult GDISeamlessRenderTarget::Present(std::span<const RECT> dirtyRects) {
    const VornWindowInfo* const info = desc_.info;
    if (!desc_.window || !info || !info->local) {
        TRACE_ERROR("no window or no record", desc_.window, info);
        return RenderResult::ResourceMissing;
    }
    const RECT& place = info->sessionRect;
    // A surface of its own holds just the window, so a place of {300, 200, 700, 500} is read from
    // {0, 0, 400, 300}; otherwise the place itself is read.
    const RECT view = desc_.ownSurface ? RectFromSize(Width(place), Height(place)) : place;
    return StretchDirtyRects(info->local->hdc, {Width(info->screenRect), Height(info->screenRect)},
                             UpdateDimmedCopy(dirtyRects), view, dirtyRects);
}

}  // namespace tev::gfx

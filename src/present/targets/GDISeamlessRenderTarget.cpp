#include "present/targets/GDISeamlessRenderTarget.h"

#include "core/log/Trace.h"
#include "present/SurfacePicture.h"
#include "present/targets/GdiBlit.h"

namespace tev::gfx {

std::unique_ptr<SeamlessRenderTarget> GDISeamlessRenderTarget::ForSurface(const GfxSurface* surface) {
    const auto* const picture = dynamic_cast<const GdiPicture*>(surface);
    const HDC dc = picture ? picture->GetPictureDC() : nullptr;
    return dc ? std::make_unique<GDISeamlessRenderTarget>(dc) : nullptr;
}

RenderResult GDISeamlessRenderTarget::Present(std::span<const RECT> dirtyRects) {
    const VornWindowInfo* const info = desc_.info;
    if (!desc_.window || !info || !info->local) {
        TRACE_ERROR("no window or no record", desc_.window, info);
        return RenderResult::ResourceMissing;
    }
    const RECT& place = info->sessionRect;
    const RECT view = desc_.ownSurface ? RectFromSize(Width(place), Height(place)) : place;
    return StretchDirtyRects(info->local->hdc, {Width(info->screenRect), Height(info->screenRect)}, source_, view,
                             dirtyRects);
}

}  // namespace tev::gfx

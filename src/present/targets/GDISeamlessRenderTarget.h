#pragma once

#include <memory>

#include "present/devices/GdiDeviceContext.h"
#include "present/targets/SeamlessRenderTarget.h"
#include "vistrel/GfxSurface.h"

namespace tev::gfx {

// Stretches a device context, which it does not own, into the one that the host keeps for the application window.
class GDISeamlessRenderTarget final : public SeamlessRenderTarget {
public:
    explicit GDISeamlessRenderTarget(HDC source) : source_(source) {}

    // For a window whose own surface has a device context, whatever else the device presents with. Null for any other.
    // No overlay reaches such a surface, so the target itself lays black of `dimAlpha` over it.
    static std::unique_ptr<SeamlessRenderTarget> ForSurface(const GfxSurface* surface, uint8_t dimAlpha);
    // Whether ForSurface gives a target for the surface.
    static bool Shows(const GfxSurface* surface) { return PictureDC(surface) != nullptr; }

    bool Resize() override { return true; }
    RenderResult Present(std::span<const RECT> dirtyRects) override;

private:
    // A copy of the source with the dim layer on it.
    struct DimmedCopy {
        RECT bounds;
        uint8_t alpha;
        GdiDeviceContext picture;
        GdiDeviceContext black;
    };

    static HDC PictureDC(const GfxSurface* surface);
    HDC UpdateDimmedCopy(std::span<const RECT> dirtyRects);

    HDC source_;
    std::optional<DimmedCopy> dimmed_;
};

}  // namespace tev::gfx

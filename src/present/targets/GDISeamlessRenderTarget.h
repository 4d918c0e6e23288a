#pragma once

#include <memory>

#include "present/targets/SeamlessRenderTarget.h"
#include "vistrel/GfxSurface.h"

namespace tev::gfx {

// Stretches a device context, which it does not own, into the one that the host keeps for the application window.
class GDISeamlessRenderTarget final : public SeamlessRenderTarget {
public:
    explicit GDISeamlessRenderTarget(HDC source) : source_(source) {}

    // For a window whose own surface has a device context, whatever else the device presents with. Null for any other.
    static std::unique_ptr<SeamlessRenderTarget> ForSurface(const GfxSurface* surface);

    bool Resize() override { return true; }
    RenderResult Present(std::span<const RECT> dirtyRects) override;

private:
    HDC source_;
};

}  // namespace tev::gfx

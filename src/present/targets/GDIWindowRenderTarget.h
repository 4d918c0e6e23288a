#pragma once

#include "present/targets/WindowRenderTarget.h"

namespace tev::gfx {

// Stretches a device context, which it does not own, into the window.
class GDIWindowRenderTarget final : public WindowRenderTarget {
public:
    GDIWindowRenderTarget(HDC lvb, bool halftone) : lvb_(lvb), halftone_(halftone) {}

    bool Init(const std::shared_ptr<IWindow>& window) override;
    bool Resize(const PresentGeometry& /*geometry*/) override { return true; }
    void Terminate() override { window_.reset(); }
    RenderResult Present(std::span<const RECT> dirtyRects, const PresentGeometry& geometry) override;

private:
    HDC lvb_;
    bool halftone_;
};

}  // namespace tev::gfx

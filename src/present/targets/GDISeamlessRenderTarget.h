#pragma once

#include "present/targets/SeamlessRenderTarget.h"

namespace tev::gfx {

// Stretches a device context, which it does not own, into the one that the host keeps for the application window.
class GDISeamlessRenderTarget final : public SeamlessRenderTarget {
public:
    explicit GDISeamlessRenderTarget(HDC source) : source_(source) {}

    bool Resize() override { return true; }
    RenderResult Present(std::span<const RECT> dirtyRects) override;

private:
    HDC source_;
};

}  // namespace tev::gfx

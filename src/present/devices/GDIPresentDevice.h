#pragma once

#include "present/devices/GdiDeviceContext.h"
#include "present/devices/OverlayPresentDevice.h"

namespace tev::gfx {

// Presents by GDI alone. The LVB is the host's current device context.
class GDIPresentDevice final : public OverlayPresentDevice {
public:
    ~GDIPresentDevice() override { Terminate(); }

    bool Init(const std::shared_ptr<GfxRenderContext>& context) override;
    void Terminate() override;
    // Also paints the new windows black.
    bool SetIWindows(IWindows* windows) override;
    bool UpdateLvbFromHDC() override { return true; }

private:
    bool PrepareOverlayCopy() override;
    bool RefreshOverlayCopy(std::span<const RECT> rects) override;
    bool DimOverlayCopy(std::span<const RECT> rects) override;
    bool DrawInstrumentation() override;
    bool DrawVisualization() override;
    std::unique_ptr<SeamlessRenderTarget> CreateSeamlessRenderTarget(const VornWindowInfo& info,
                                                                     GfxSurface* surface) override;
    void LogSeamlessRenderTargetFailure(const VornWindowInfo& info) const override;
    bool HasSeamlessBackBuffers(const GfxSurface* /*surface*/) const override { return false; }
    std::unique_ptr<WindowRenderTarget> CreateWindowRenderTarget(const std::shared_ptr<IWindow>& window) override;

    // The host's current device context; null, and logged, when it has none.
    static HDC GetLvbHDC();
    HDC GetOverlayOrLvbHDC() const;
    // Fills the destination, from its origin, with a darkened copy of `rect` of the LVB.
    static bool DrawTransperancy(HDC destination, HDC lvb, HDC black, const RECT& rect, uint8_t alpha);
    bool CreateOverlayDC();
    bool CreateDimDC(HDC lvb);
    bool InitializeInstrumentation();
    bool HasPanelWindow() const;

    GdiDeviceContext overlayDC_;
    GdiDeviceContext dimBlackDC_;
    UniqueGdiObject<HFONT> panelFont_;  // outlives the context that it is selected into
    GdiDeviceContext panelDC_;
    GdiDeviceContext panelBlackDC_;
};

}  // namespace tev::gfx

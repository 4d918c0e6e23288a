/*
 * Draws the overlays for the Direct3D devices: text through a cached Direct2D render target,
 * outlines and dimming through Direct3D 9. The render target is made on first use or handed in by
 * a subclass, and DrawPanel is where a missing one is refused.
 */
#include "present/devices/D3DPresentDevice.h"

#include "core/log/Report.h"
#include "core/system/GraphicsLibraries.h"
#include "present/overlays/D3D9Overlays.h"
#include "present/overlays/PanelText.h"

namespace tev::gfx {

void D3DPresentDevice::Terminate() {
    OverlayPresentDevice::Terminate();
    textRenderTarget_.Reset();
    textRenderer_.Release();
}

void D3DPresentDevice::SetTextRenderTarget(ComPtr<ID2D1RenderTarget> target) {
    // Direct2D brushes belong to the render target that made them, so they must not outlive the
    // old one.
    textRenderer_.ReleaseBrushes();
    textRenderTarget_ = std::move(target);
}

bool D3DPresentDevice::DrawInstrumentationOn(ID3D11Texture2D* overlay) {
    if (!overlay)
        return false;
    if (!textRenderTarget_)
        SetTextRenderTarget(textRenderer_.CreateD2DRenderTarget(overlay));
    return DrawPanel(panelRect_);
}

bool D3DPresentDevice::DrawPanel(const RECT& panel) {
    if (!textRenderTarget_)
        return Refuse("%s :: fail to create text render target", "tev::gfx::D3DPresentDevice::DrawInstrumentation");
    return textRenderer_.DrawInstrumentation(textRenderTarget_.Get(), BuildInstrumentationText(*context_), panel);
}

bool D3DPresentDevice::DrawVisualizationOn(IDirect3DDevice9& device, IDirect3DSurface9* target) {
    // The outlines are recorded before they are drawn, so they count as drawn even if drawing
    // fails.
    RememberOutlines();
    return DrawOutlines(device, target, Outlines());
}

bool D3DPresentDevice::DrawDimQuad(IDirect3DDevice9& device, IDirect3DSurface9* target,
                                   std::span<const RECT> rects) const {
    return DrawTransperancy(device, target, rects, DimAlpha());
}

void D3DPresentDevice::EnableD3D11DebugLayer() {
    constexpr char kName[] = "EnableD3D11DebugLayer";
    if (Failed(kName, DynDXGIGetDebugInterface(IID_PPV_ARGS(&dxgiDebug_)), "DXGIGetDebugInterface"))
        return;
    LogInfo("%s: [DXDebugLayer] enabling leak tracking", kName);
    // Tracking is per thread: objects made on other threads are not covered.
    dxgiDebug_->EnableLeakTrackingForThread();
}

}  // namespace tev::gfx

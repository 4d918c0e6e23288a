#pragma once

#include "present/devices/DxgiDebug.h"
#include "present/devices/OverlayPresentDevice.h"
#include "present/overlays/TextRenderer.h"

namespace tev::gfx {

// What the present devices that use Direct3D share: the drawing of the overlays, and the DXGI debug layer.
class D3DPresentDevice : public OverlayPresentDevice {
public:
    // Keeps the debug interface, for a device to report its live objects last of all.
    void Terminate() override;

protected:
    // Draws the panel on the overlay copy, making the text render target when it is missing.
    bool DrawInstrumentationOn(ID3D11Texture2D* overlay);
    // Draws it at `panel` of the text render target.
    bool DrawPanel(const RECT& panel);
    // These two draw with Direct3D 9.
    bool DrawVisualizationOn(IDirect3DDevice9& device, IDirect3DSurface9* target);
    bool DrawDimQuad(IDirect3DDevice9& device, IDirect3DSurface9* target, std::span<const RECT> rects) const;
    void EnableD3D11DebugLayer();
    // Null lets it go.
    void SetTextRenderTarget(ComPtr<ID2D1RenderTarget> target);

    TextRenderer textRenderer_;
    ComPtr<ID2D1RenderTarget> textRenderTarget_;  // drop it together with the texture that it draws on
    ComPtr<IDXGIDebug1> dxgiDebug_;
};

}  // namespace tev::gfx

#pragma once

#include <dxgi1_2.h>

#include "present/devices/D3D9Lvb.h"
#include "present/devices/D3DPresentDevice.h"
#include "present/devices/SharedTexture.h"
#include "present/targets/DxgiSwapChain.h"

namespace tev::gfx {

// Presents through Direct3D 11 for the renderers that draw with Direct3D 9 or GDI. The LVB is a texture that all three
// can reach: the renderer opens it on its Direct3D 9 device after Init, and hands that view back.
class D3D11HybridPresentDevice final : public D3DPresentDevice {
public:
    ~D3D11HybridPresentDevice() override { Terminate(); }

    bool Init(const std::shared_ptr<GfxRenderContext>& context) override;
    void Terminate() override;
    // False when nothing is dirty.
    bool UpdateLvbFromHDC() override;
    void CopyLvbToWindows(const RECT& rect) override;
    void CopyWindowsToLvb(const RECT& rect) override;
    void DisableLVBBypass() override;
    PixelSize LargestTextureSize() const override { return kLargestTexture; }

    ID3D11Device* GetD3D11Device() const { return device_.Get(); }
    const SharedTexture& GetSharedLvb() const { return lvb_; }
    bool SetD3DLvbSurface(const D3DPRESENT_PARAMETERS& parameters, IDirect3DSurface9* surface);

private:
    bool PrepareOverlayCopy() override;
    bool RefreshOverlayCopy(std::span<const RECT> rects) override;
    bool DimOverlayCopy(std::span<const RECT> rects) override;
    bool DrawInstrumentation() override;
    bool DrawVisualization() override;
    bool EndOverlay() override;
    void AwaitLvbDrawing() override;
    RenderResult DrawSeamlessRenderTarget(SeamlessRenderTarget& target) override;
    std::unique_ptr<SeamlessRenderTarget> CreateSeamlessRenderTarget(const VornWindowInfo& info,
                                                                     GfxSurface* surface) override;
    void LogSeamlessRenderTargetFailure(const VornWindowInfo& info) const override;
    std::unique_ptr<WindowRenderTarget> CreateWindowRenderTarget(const std::shared_ptr<IWindow>& window) override;

    bool CreateLvbOverlayD3D11Texture();
    bool CreateLvbOverlayD3D9Texture();
    bool ShowsOverlayCopy() const { return IsOverlayRequired() && overlaySurface_; }
    // What the overlays are drawn on and the targets show.
    ID3D11Texture2D* SourceTexture11() const;
    IDirect3DSurface9* SourceSurface9() const;

    // Each waits for the other interface's work.
    bool SwitchToD3D9(const char* caller);
    bool SwitchToD3D11(const char* caller);
    bool FlushD3D9(const char* caller, IDirect3DSurface9* surface);

    void CopyRectsToWindows(std::span<const RECT> rects);
    // What has changed outside the videos.
    void CopyDrawingToWindows();

    DXGI_SWAP_CHAIN_DESC swapChainDesc_ = {};
    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> immediate_;
    SharedTexture lvb_;
    SharedTexture overlay_;
    ComPtr<ID3D11Texture2D> flushTexture_;
    D3D9Lvb lvb9_;
    ComPtr<IDirect3DSurface9> overlaySurface_;
    ComPtr<IDirect3DSurface9> flushTarget_;
    bool drawingWithD3D9_ = false;  // on the source, between the two switches
    bool hostPictureCopied_ = false;
};

}  // namespace tev::gfx

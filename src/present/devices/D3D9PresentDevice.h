#pragma once

#include "present/devices/D3D9Lvb.h"
#include "present/devices/D3DPresentDevice.h"
#include "present/devices/HostBitmapUploader.h"

namespace tev::gfx {

// Presents on the renderer's Direct3D 9 device.
//
// The renderer uses the device's back buffer as scratch space, so nothing in it is trusted from one frame to the next.
// Without overlays the targets show the LVB surface itself. With them, each frame copies the whole LVB into the back
// buffer, draws them there, and the targets show that.
class D3D9PresentDevice final : public D3DPresentDevice {
public:
    D3D9PresentDevice(const D3DPRESENT_PARAMETERS& parameters, IDirect3DSurface9* lvbSurface);
    ~D3D9PresentDevice() override { Terminate(); }

    bool Init(const std::shared_ptr<GfxRenderContext>& context) override;
    void Terminate() override;
    // False when nothing is dirty.
    bool UpdateLvbFromHDC() override;
    // As the device's capabilities tell; none when it does not.
    PixelSize LargestTextureSize() const override;
    PixelSize LargestScaledWindowSize() const override { return LargestTextureSize(); }

private:
    bool OwnsOverlayCopy() const override { return false; }
    bool PrepareOverlayCopy() override { return GetLvbTextureSurface() != nullptr; }
    bool RefreshOverlayCopy(std::span<const RECT> rects) override;
    bool DimOverlayCopy(std::span<const RECT> rects) override;
    bool DrawInstrumentation() override;
    bool DrawVisualization() override;
    std::unique_ptr<SeamlessRenderTarget> CreateSeamlessRenderTarget(const VornWindowInfo& info,
                                                                     GfxSurface* surface) override;
    void LogSeamlessRenderTargetFailure(const VornWindowInfo& info) const override;
    std::unique_ptr<WindowRenderTarget> CreateWindowRenderTarget(const std::shared_ptr<IWindow>& window) override;

    // What the overlays are drawn on and the targets show.
    // A failure to fetch the back buffer is reported under `caller`.
    ComPtr<IDirect3DSurface9> GetLvbTextureSurface(
        const char* caller = "tev::gfx::D3D9PresentDevice::GetLvbTextureSurface") const;
    bool UpdateLvbFromHDCImpl();
    bool CreateTextSurface();

    D3D9Lvb lvb_;
    std::unique_ptr<HostBitmapUploader> uploader_;
    // Direct2D cannot draw on a Direct3D 9 surface: the panel takes a detour through this shared one.
    ComPtr<IDirect3DSurface9> textSurface_;
    ComPtr<ID3D11Texture2D> textTexture_;
    ComPtr<IDirect3DSurface9> flushTarget_;
    ComPtr<ID3D11Texture2D> flushTexture_;
};

}  // namespace tev::gfx

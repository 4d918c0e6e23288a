#pragma once

#include "core/host/Host.h"
#include "gdi_d3d9/d3d9/D3D9Device.h"
#include "renderer/Renderer.h"

namespace tev::gfx {

// Draws through the host's graphics table. Presents by GDI or, with the hybrid setting, through Direct3D.
class GDIRenderer final : public Renderer {
public:
    ~GDIRenderer() override { Uninitialize(); }

    bool Initialize(GfxContext* context) override;
    bool Uninitialize() override;
    GfxDecoder* CreateDecoder(_Codec codec, _Colorspace source, const _QWRect* destination, float scale,
                              IDecodeBuffer* buffer, bool hardware, GfxSurface* target) override;
    GfxSurface* CreateSurface(uint32_t id, uint32_t width, uint32_t height) override;
    RenderResult Flush(bool full, const UpdateRegionHolder* update, GfxSurface* surface) override;
    RendererType GetRendererType() const override {
        return presentsByDirect3D_ ? RendererType::GdiHybrid : RendererType::Gdi;
    }

private:
    bool CreatePresentDevice();
    bool CreateDirect3DPresentDevice();
    bool CreateD3D9PresentDevice(const D3D9Device& device);
    bool CreateD3D11PresentDevice(const D3D9Device& device);
    void ReleasePresentDevice();
    void SetD3D9PresentFlag(bool set);

    // The handle inside the host's current device context, looked up under the Vorn lock; null when there is none. It
    // is looked up below the renderers, where the hybrid present device looks too.
    static HDC GetCurrentHDC() { return HostCurrentHdc(); }
    void AskWhetherToPresent();
    RenderResult Present(bool full);

    HDC currentDc_ = nullptr;  // the host's, as the render targets know it
    bool presentsByDirect3D_ = false;
    bool d3d9PresentFlag_ = false;
    bool atomicDisplay_ = true;
    bool mayPresent_ = true;
};

}  // namespace tev::gfx

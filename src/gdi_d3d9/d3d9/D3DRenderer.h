#pragma once

#include "gdi_d3d9/d3d9/D3D9Device.h"
#include "gdi_d3d9/d3d9/D3DCompositor.h"
#include "gdi_d3d9/d3d9/MirroredTexture.h"
#include "renderer/Renderer.h"

namespace tev::gfx {

class D3D11HybridPresentDevice;
class D3D9Surface;

// Draws on Direct3D 9 textures. Presents through Direct3D 11 where the hybrid device starts, else through Direct3D 9.
class D3DRenderer final : public Renderer {
public:
    static bool IsD3DX9Present();

    D3DRenderer() { ReadConfiguration(); }
    ~D3DRenderer() override { Uninitialize(); }

    bool Initialize(GfxContext* context) override;
    bool Uninitialize() override;
    GfxDecoder* CreateDecoder(_Codec codec, _Colorspace source, const _QWRect* destination, float scale,
                              IDecodeBuffer* buffer, bool hardware, GfxSurface* target) override;
    GfxSurface* CreateSurface(uint32_t id, uint32_t width, uint32_t height) override;
    RenderResult Flush(bool full, const UpdateRegionHolder* update, GfxSurface* surface) override;
    // Drawing that is not video also wipes out the tracked text under it.
    void AddDirtyRects(GfxSurface* surface, const _QWDrawHint* hint, const _QWPoint* offset, const _QWRect* rects,
                       uint8_t count) override;
    RendererType GetRendererType() const override { return hybrid_ ? RendererType::D3D9Hybrid : RendererType::D3D9; }

    // Makes the rectangle, or without one the whole target, transparent black.
    static bool ClearRenderTarget(IDirect3DDevice9& device, IDirect3DSurface9& target, const RECT* rect = nullptr);
    // Converts pixels into a texture by way of the copy in system memory of a picture of the same size, the SM
    // texture, whose own picture is not touched.
    static bool RenderToTexture(IDirect3DDevice9& device, const D3D9Texture& texture, MirroredTexture& staging,
                                const CopyRects& copy, const MirroredTexture::Pixels& pixels);

private:
    struct Options {
        bool useRendering = true;
        bool useGdiWithD3DOss = true;
        bool useD3DWithOnlyVendorGpus = false;
    };

    void ReadConfiguration();
    bool CreateD3DDeviceAndResources();
    bool StartHybridPresentDevice();
    bool StartD3D9PresentDevice();
    bool CreateD3DDevice();
    bool CreateTextureAndSurface();
    void ResetResources();

    D3D9Surface* OwnSurface(GfxSurface* surface) const;
    bool FlushLVBTexture() const;
    bool PrepareLvb(bool full);

    Options options_;
    D3D9Device device_;
    ComPtr<IDirect3DSurface9> flushTarget_;  // only with the hybrid device
    D3D9Texture lvb_;
    D3D9Texture lvbMemory_;
    std::unique_ptr<D3DCompositor> compositor_;   // only without it
    D3D11HybridPresentDevice* hybrid_ = nullptr;  // the present device, when it is that one
};

}  // namespace tev::gfx

#pragma once

#include <memory>

#include "gpu/D3DRenderResources.h"
#include "present/devices/D3D11PresentDevice.h"
#include "renderer/Renderer.h"

namespace tev::gfx {

// The preferred renderer. Its surfaces draw on the device of its present device.
class D3D11Renderer final : public Renderer {
public:
    static bool IsD3DX11Present();

    D3D11Renderer() = default;
    ~D3D11Renderer() override { Uninitialize(); }

    bool Initialize(GfxContext* context) override;
    bool Uninitialize() override;
    GfxDecoder* CreateDecoder(_Codec codec, _Colorspace source, const _QWRect* destination, float scale,
                              IDecodeBuffer* buffer, bool hardware, GfxSurface* target) override;
    GfxSurface* CreateSurface(uint32_t id, uint32_t width, uint32_t height) override;
    RenderResult Flush(bool full, const UpdateRegionHolder* update, GfxSurface* surface) override;
    bool FlushSurfaces() override;
    RendererType GetRendererType() const override { return hybrid_ ? RendererType::D3D11Hybrid : RendererType::D3D11; }

    // Under the lock. Null before Initialize and after Uninitialize.
    D3D11PresentDevice* GetD3D11PresentDevice() const { return static_cast<D3D11PresentDevice*>(presentDevice_.get()); }

private:
    void AdjustSettings();
    DXGI_FORMAT ChoosePixelFormat() const;
    bool CreateD3D11DeviceAndResources();
    void SizeRenderResources();
    RenderResult FlushAndPresent(bool full, const UpdateRegionHolder* update, GfxSurface* surface);

    DXGI_FORMAT pixelFormat_ = DXGI_FORMAT_B8G8R8A8_UNORM;
    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> immediateContext_;
    std::shared_ptr<D3DRenderResources> resources_;
    bool hybrid_ = false;  // the windows are presented through Direct3D 12
};

}  // namespace tev::gfx

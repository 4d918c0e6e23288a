#pragma once

#include "present/targets/D3D9SwapChain.h"
#include "present/targets/SeamlessRenderTarget.h"

namespace tev::gfx {

// Shows a Direct3D 9 surface in an application window. Any change inside the window refreshes all of it.
class D3D9SeamlessRenderTarget final : public SeamlessRenderTarget {
public:
    D3D9SeamlessRenderTarget(const D3DPRESENT_PARAMETERS& parameters, IDirect3DDevice9* device,
                             IDirect3DSurface9* source)
        : parameters_(parameters), device_(device), source_(source) {}

    bool Init(const SeamlessTargetDesc& desc) override;
    void Terminate() override;
    bool Resize() override;
    RenderResult Present(std::span<const RECT> dirtyRects) override;

private:
    bool CreateSwapChain(const char* caller);

    D3DPRESENT_PARAMETERS parameters_;
    ComPtr<IDirect3DDevice9> device_;
    ComPtr<IDirect3DSurface9> source_;
    D3D9SwapChain swapChain_;
};

}  // namespace tev::gfx

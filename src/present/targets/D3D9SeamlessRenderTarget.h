#pragma once

#include "present/targets/D3D9SwapChain.h"
#include "present/targets/SeamlessRenderTarget.h"

namespace tev::gfx {

// Shows a Direct3D 9 surface in an application window. Any change inside the window refreshes all of it.
class D3D9SeamlessRenderTarget final : public SeamlessRenderTarget {
public:
    // No overlay reaches a window's own surface: for that, the target itself lays black of `dimAlpha` over it.
    D3D9SeamlessRenderTarget(const D3DPRESENT_PARAMETERS& parameters, IDirect3DDevice9* device,
                             IDirect3DSurface9* source, uint8_t dimAlpha)
        : parameters_(parameters), device_(device), source_(source), dimAlpha_(dimAlpha) {}

    bool Init(const SeamlessTargetDesc& desc) override;
    void Terminate() override;
    bool Resize() override;
    RenderResult Present(std::span<const RECT> dirtyRects) override;

private:
    bool CreateSwapChain(const char* caller);

    D3DPRESENT_PARAMETERS parameters_;
    ComPtr<IDirect3DDevice9> device_;
    ComPtr<IDirect3DSurface9> source_;
    uint8_t dimAlpha_;
    D3D9SwapChain swapChain_;
};

}  // namespace tev::gfx

#pragma once

#include "present/targets/D3D9SwapChain.h"
#include "present/targets/WindowRenderTarget.h"
#include "video/Kelvor.h"

namespace tev::gfx {

// Shows a Direct3D 9 surface of the LVB's size in a render window, through one swap chain for each mode. The dirty
// rectangles decide only whether the window is presented: all of it is refreshed.
class D3D9WindowRenderTarget final : public WindowRenderTarget {
public:
    D3D9WindowRenderTarget(const D3DPRESENT_PARAMETERS& parameters, IDirect3DDevice9* device, IDirect3DSurface9* source)
        : parameters_(parameters), device_(device), source_(source) {}

    bool Init(const std::shared_ptr<IWindow>& window) override;
    bool Resize(const PresentGeometry& geometry) override;
    void Terminate() override;
    RenderResult Present(std::span<const RECT> dirtyRects, const PresentGeometry& geometry) override;

private:
    bool CreateSwapChain(D3D9SwapChain& swapChain, uint32_t width, uint32_t height);
    bool CreateScrollSwapChain(const char* caller, const PresentGeometry& geometry);
    bool CreateScaleSwapChain(const char* caller, const PresentGeometry& geometry);

    RenderResult RenderWindow(std::span<const RECT> dirtyRects);
    HRESULT UpdateScrollingBackBuffer(const PresentGeometry& geometry);
    HRESULT UpdateScalingBackBuffer();
    bool ScaleWithVideoProcessor(IDirect3DSurface9& buffer, const CopyRects& rects);
    // What to copy for `buffer` to show the source from `origin` on, as far as the source reaches.
    CopyRects ViewAt(_QWPoint origin, IDirect3DSurface9& buffer) const;
    HRESULT Fill(const char* caller, const char* route, IDirect3DSurface9& buffer, const CopyRects& rects);

    D3DPRESENT_PARAMETERS parameters_;
    ComPtr<IDirect3DDevice9> device_;
    ComPtr<IDirect3DSurface9> source_;
    D3D9SwapChain windowSwapChain_;
    D3D9SwapChain scaleSwapChain_;
    D3D9SwapChain scrollSwapChain_;
    UniqueVideoProcessor videoProcessor_;
};

}  // namespace tev::gfx

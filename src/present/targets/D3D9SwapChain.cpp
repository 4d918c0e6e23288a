#include "present/targets/D3D9SwapChain.h"

#include <stdexcept>

#include "core/log/Report.h"
#include "gpu/Textures.h"
#include "present/targets/SwapChainSize.h"

namespace tev::gfx {

bool D3D9SwapChain::Create(const char* caller, IDirect3DDevice9& device, D3DPRESENT_PARAMETERS parameters, HWND window,
                           uint32_t width, uint32_t height) {
    Reset();
    if (!SwapChainFitsLogged(caller, window, {width, height}, LargestTexture(device)))
        return false;
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.hDeviceWindow = window;
    return !Failed(caller, device.CreateAdditionalSwapChain(&parameters, &swapChain_),
                   "LPDIRECT3DDEVICE9::CreateAdditionalSwapChain");
}

HRESULT D3D9SwapChain::GetBackBuffer(const char* caller, ComPtr<IDirect3DSurface9>& buffer) const {
    return Reported(caller, swapChain_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &buffer),
                    "LPDIRECT3DSWAPCHAIN9::GetBackBuffer");
}

RenderResult D3D9SwapChain::Present(const char* caller, const char* call) const {
    if (!swapChain_)
        return RenderResult::NothingToFlush;
    return HResultToRenderResult(Reported(caller, swapChain_->Present(nullptr, nullptr, nullptr, nullptr, 0), call));
}

RECT SurfaceRect(IDirect3DSurface9& surface) {
    D3DSURFACE_DESC desc = {};
    if (FAILED(surface.GetDesc(&desc)))
        throw std::runtime_error("IDirect3DSurface9::GetDesc failed");
    return RectFromSize(desc.Width, desc.Height);
}

HRESULT FillBackBuffer(IDirect3DDevice9& device, IDirect3DSurface9& buffer, IDirect3DSurface9& source,
                       const CopyRects& rects) {
    if (rects.destination != SurfaceRect(buffer)) {
        const HRESULT result = device.ColorFill(&buffer, nullptr, D3DCOLOR_XRGB(0, 0, 0));
        if (FAILED(result) || IsEmpty(rects.destination))
            return result;
    }
    return device.StretchRect(&source, &rects.source, &buffer, &rects.destination, D3DTEXF_NONE);
}

}  // namespace tev::gfx

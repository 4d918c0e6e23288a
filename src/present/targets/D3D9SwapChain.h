#pragma once

#include <windows.h>

#include <d3d9.h>

#include "core/Rect.h"
#include "core/util/Handles.h"

namespace tev::gfx {

// An additional swap chain of a Direct3D 9 device. A present discards its buffer, so every frame fills all of it.
// Failures are reported under `caller`.
class D3D9SwapChain {
public:
    // Releases the old one first. Refuses a size above the device's largest texture.
    bool Create(const char* caller, IDirect3DDevice9& device, D3DPRESENT_PARAMETERS parameters, HWND window,
                uint32_t width, uint32_t height);
    void Reset() { swapChain_.Reset(); }
    IDirect3DSwapChain9* Get() const { return swapChain_.Get(); }

    // Only of one that exists.
    HRESULT GetBackBuffer(const char* caller, ComPtr<IDirect3DSurface9>& buffer) const;
    RenderResult Present(const char* caller, const char* call) const;

private:
    ComPtr<IDirect3DSwapChain9> swapChain_;
};

// Throws when the surface does not tell: an empty rectangle would pass for nothing to present.
RECT SurfaceRect(IDirect3DSurface9& surface);

// Copies into a back buffer, stretching if the sizes differ, and makes the rest of the buffer black.
HRESULT FillBackBuffer(IDirect3DDevice9& device, IDirect3DSurface9& buffer, IDirect3DSurface9& source,
                       const CopyRects& rects);

}  // namespace tev::gfx

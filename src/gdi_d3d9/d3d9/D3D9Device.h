#pragma once

#include "gdi_d3d9/d3d9/D3D9Resources.h"

namespace tev::gfx {

// A Direct3D 9Ex device on adapter 0 whose back buffer has the session's size.
class D3D9Device {
public:
    // For the GDI renderer: checks the libraries and the number of GPUs, then makes the device.
    bool Initialize(HWND window, uint32_t width, uint32_t height);
    // For a caller that has made its own checks.
    bool Create(const char* caller, IDirect3D9Ex& direct3D, HWND window, uint32_t width, uint32_t height);
    void Release() { *this = {}; }

    // A render target; null on failure. `shared` is as for IDirect3DDevice9::CreateTexture.
    ComPtr<IDirect3DTexture9> CreateTexture(uint32_t width, uint32_t height, HANDLE* shared) const;

    // Null until it is made.
    IDirect3DDevice9Ex* Get() const { return device_.Get(); }
    const D3DPRESENT_PARAMETERS& Parameters() const { return parameters_; }

private:
    D3DPRESENT_PARAMETERS parameters_ = {};
    ComPtr<IDirect3DDevice9Ex> device_;
};

}  // namespace tev::gfx

// Wine's own Direct3D 9 device, with no stand-in between.
#pragma once

#include <d3d9.h>
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "core/util/Handles.h"
#include "sample/Image.h"

namespace test {

// Throws, since ASSERT macros cannot be used in a constructor or in a function that returns a
// value. Success codes other than S_OK pass.
inline void Require(HRESULT result) {
    if (FAILED(result))
        throw std::runtime_error("a graphics call of the test failed: " + std::to_string(result));
}

class RealD3D9 {
public:
    RealD3D9() {
        ComPtr<IDirect3D9Ex> direct3D;
        Require(Direct3DCreate9Ex(D3D_SDK_VERSION, &direct3D));
        // Back buffer sides left at zero take the client area of the window, here 64 x 64.
        D3DPRESENT_PARAMETERS parameters = {.SwapEffect = D3DSWAPEFFECT_DISCARD, .Windowed = TRUE};
        Require(direct3D->CreateDeviceEx(0, D3DDEVTYPE_HAL, window_.get(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                         &parameters, nullptr, &device));
    }

    // Made lockable, so that Read can take the result directly.
    ComPtr<IDirect3DSurface9> RenderTarget(UINT width, UINT height, sample::Pixel color) const {
        ComPtr<IDirect3DSurface9> surface;
        Require(device->CreateRenderTarget(width, height, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &surface,
                                           nullptr));
        Require(device->ColorFill(surface.Get(), nullptr, color));
        return surface;
    }

    // Of a lockable 32-bit surface, with the fourth bytes.
    static sample::Image Read(IDirect3DSurface9* surface) {
        D3DSURFACE_DESC desc = {};
        D3DLOCKED_RECT locked = {};
        Require(surface->GetDesc(&desc));
        Require(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY));
        sample::Image image(desc.Width, desc.Height);
        // Row by row, as the locked pitch may be larger than the width times four bytes.
        for (int y = 0; y < image.height; ++y)
            std::memcpy(&image.At(0, y), static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, image.Pitch());
        surface->UnlockRect();
        return image;
    }

private:
    // Declared before `device`: the constructor needs the window when it makes the device, and
    // members are destroyed in reverse order, so the window outlives this object's reference to
    // the device.
    tev::gfx::UniqueHandleOf<HWND, DestroyWindow> window_{
        CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr)};

public:
    ComPtr<IDirect3DDevice9Ex> device;
};

}  // namespace test

#pragma once

#include <windows.h>

#include <d3d9.h>

#include "core/util/Handles.h"

namespace tev::gfx {

// What a renderer lends a present device of its Direct3D 9 side.
struct D3D9Lvb {
    D3D9Lvb() = default;
    // The device stays null when it cannot be had from the surface, which is reported under `caller`.
    D3D9Lvb(const char* caller, const D3DPRESENT_PARAMETERS& presentParameters, IDirect3DSurface9* lvbSurface);

    D3DPRESENT_PARAMETERS parameters = {};
    ComPtr<IDirect3DDevice9Ex> device;
    ComPtr<IDirect3DSurface9> surface;
};

}  // namespace tev::gfx

#pragma once

#include <windows.h>

#include <d3d9.h>

namespace tev::gfx {

struct D3D9AdapterPolicy {
    bool allowMultipleGpus;
    bool onlyKnownVendors;
    bool allowIntel;
};

// Whether the Direct3D 9 renderer may use adapter 0. Why not is logged.
bool IsAdapterUsable(const char* caller, IDirect3D9Ex& direct3D, const D3D9AdapterPolicy& policy);

}  // namespace tev::gfx

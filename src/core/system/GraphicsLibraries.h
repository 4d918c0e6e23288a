// The graphics libraries that are loaded on first use, so that a missing one costs only the renderer that needs it.
// They stay loaded until the process ends.
#pragma once

#include <d3d11.h>
#include <d3d9.h>

namespace tev::gfx {

// Each Init loads on its first call, and gives the same answer ever after.
struct D3D11Dynamic {
    static HRESULT Init();
};

struct DXGIDynamic {
    static HRESULT Init();
};

struct D3D9Dynamic {
    static HRESULT Init();
    static bool HasDirect3DCreate9Ex();
};

// Whether the libraries of a renderer can be loaded. What is missing is logged under the caller's name.
bool CheckD3D11Libraries(const char* caller);
bool CheckD3D9Libraries(const char* caller);

// E_FAIL when the entry could not be loaded.
HRESULT DynCreateDXGIFactory(REFIID id, void** factory);
HRESULT DynCreateDXGIFactory1(REFIID id, void** factory);
HRESULT DynDXGIGetDebugInterface(REFIID id, void** debug);
HRESULT DynD3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                             const D3D_FEATURE_LEVEL* levels, UINT levelCount, UINT sdkVersion, ID3D11Device** device,
                             D3D_FEATURE_LEVEL* level, ID3D11DeviceContext** context);
HRESULT DynDirect3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** direct3D);

}  // namespace tev::gfx

#pragma once

#include <d3d9.h>

namespace standins {

// An additional swap chain that discards its back buffer at each present, and is shown by GDI.
HRESULT CreateSwapChain9(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** swapChain);

}  // namespace standins

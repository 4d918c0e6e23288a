#pragma once

#include <d3d9.h>

namespace standins {

// Wine's Direct3D 9Ex, with shared textures and additional swap chains that show in child windows.
HRESULT CreateDirect3D9(HRESULT (*create)(UINT, IDirect3D9Ex**), UINT sdkVersion, IDirect3D9Ex** direct3D);

}  // namespace standins

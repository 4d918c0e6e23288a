// The little that the Direct3D 9 renderer would otherwise need of an extension library.
#pragma once

#include <d3d9.h>

#include "vistrel/Types.h"

namespace tev::gfx {

// Converts `sourceRect` of a bitmap into `destinationRect` (null: the whole) of a lockable 24- or 32-bit surface. It
// does not scale: what does not fit is left out. Nothing is marked dirty. A colour key may only hold an alpha, which
// pixels without one of their own then get.
HRESULT GfxD3DXLoadSurfaceFromMemory(IDirect3DSurface9* destination, const _QWPaletteEntry* destinationPalette,
                                     const RECT* destinationRect, const void* source, D3DFORMAT sourceFormat,
                                     uint32_t sourcePitch, const _QWPaletteEntry* sourcePalette, const RECT* sourceRect,
                                     D3DCOLOR colorKey);

D3DMATRIX MatrixIdentity();

// Centred on the origin.
D3DMATRIX MatrixOrthoProjection(float width, float height, float nearZ, float farZ);

}  // namespace tev::gfx

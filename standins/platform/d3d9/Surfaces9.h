// Pixels of four bytes into and out of Wine's Direct3D 9 render targets.
#pragma once

#include <d3d9.h>

#include "standins/platform/gpu/Picture.h"

namespace standins {

void ReadSurface(IDirect3DSurface9* surface, const RECT& area, const PixelView& pixels);
void WriteSurface(IDirect3DSurface9* surface, const RECT& area, const PixelView& pixels);

}  // namespace standins

#pragma once

#include <d3d11.h>
#include <d3d9.h>

#include "standins/kelvor/Frame.h"

namespace kelvor {

// Both put the frame's top left corner at `at`, and leave out what misses the resource.
bool WriteFrame(const Frame& frame, POINT at, IDirect3DSurface9& surface);
// `flush` makes the picture visible to another device that shares the texture.
bool WriteFrame(const Frame& frame, POINT at, ID3D11Texture2D& texture, bool flush);

}  // namespace kelvor

#pragma once

#include <windows.h>

#include <d3d11.h>

#include <cstdint>

#include "vistrel/GfxRenderer.h"

namespace tev::gfx {

// Copies from the client area of the first capturable window at or above `window`, provided that it belongs to the
// client itself. `size` is cut to what the client area has from `origin` on, and is changed on success only. Waits up
// to five seconds for a frame. Throws nothing.
bool WGCCaptureWindow(ID3D11Device* device, ID3D11DeviceContext* context, HWND window, const _QWPoint& origin,
                      CaptureSize& size, uint8_t* destination);

}  // namespace tev::gfx

// The check that every Direct3D 9 and DXGI swap chain passes where it is made and where it is resized.
#pragma once

#include <windows.h>

#include "core/Rect.h"

namespace tev::gfx {

// Whether a swap chain of the window can have buffers of the size asked, none larger than `largest`. A side of 0 asks
// for the window's own, as the platform takes it. A refusal is logged under `function`, and the platform never sees
// the size: some take any size with success, and then cannot make the buffers.
bool SwapChainFitsLogged(const char* function, HWND window, PixelSize asked, PixelSize largest);

}  // namespace tev::gfx

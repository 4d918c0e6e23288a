// DirectComposition, as far as one visual with a swap chain and a scale goes. Nothing shows before a commit.
#pragma once

#include <dxgi.h>

namespace standins {

HRESULT CreateCompositionDevice(HRESULT (*create)(IDXGIDevice*, REFIID, void**), IDXGIDevice* renderingDevice,
                                REFIID id, void** device);

}  // namespace standins

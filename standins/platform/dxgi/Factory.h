// Wine's DXGI factories and adapters, with the options' vendor, a WARP adapter and the stand-in swap chains.
#pragma once

#include <d3d11.h>

namespace standins {

// For an interface of a factory that Wine has just made.
void InterceptFactories(IUnknown* factory);

// For the DXGI side of a Direct3D 11 device: itself, its adapter and that one's factory.
void InterceptDxgiOf(ID3D11Device* device, bool isWarp);

}  // namespace standins

// The interfaces that bring fences to Direct3D 11. Each passes its older methods on to Wine's object.
#pragma once

#include <d3d11.h>

namespace standins {

HRESULT MakeDevice5(ID3D11Device* device, void** device5);
HRESULT MakeContext4(ID3D11DeviceContext* context, void** context4);

}  // namespace standins

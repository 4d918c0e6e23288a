#pragma once

#include <d3d11.h>

namespace standins {

// Follows what immediate and deferred contexts do to textures, refuses the copies that Windows refuses, and adds
// ID3D11DeviceContext4.
void InterceptContexts(ID3D11DeviceContext* context);

}  // namespace standins

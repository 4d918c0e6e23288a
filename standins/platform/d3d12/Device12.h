#pragma once

#include <d3d12.h>

namespace standins {

HRESULT CreateDevice12(PFN_D3D12_CREATE_DEVICE create, IUnknown* adapter, D3D_FEATURE_LEVEL minimumLevel, REFIID id,
                       void** device);

}  // namespace standins

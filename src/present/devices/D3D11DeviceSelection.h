// Which adapter and which kind of Direct3D 11 device the session gets.
#pragma once

#include <d3d11.h>

#include <optional>
#include <string>

#include "core/config/GfxRenderContext.h"
#include "core/system/GpuVendor.h"

namespace tev::gfx {

struct SelectedD3D11Device {
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    D3D_FEATURE_LEVEL level = {};
    CopyEngine::GpuVendor vendor = CopyEngine::GpuVendor::Warp;
    std::string description;
};

// One way to make the device: on an adapter, or as WARP by its driver type when there is none.
struct D3D11DeviceCandidate {
    IDXGIAdapter1* adapter;
    UINT flags;
};

// The GPU with video support, then without, then WARP, as far as the settings and the format allow each.
std::optional<SelectedD3D11Device> SelectD3D11Device(const GfxRenderContext& context, DXGI_FORMAT lvbFormat);

const char* GetD3D11FeatureLevelName(D3D_FEATURE_LEVEL level);

// How the log names a try, as "driverType=HW,Flags=32,FeatureLevel=D3D_FEATURE_LEVEL_11_0,vendorId=10de(Nvidia)".
// The vendor is named only with the adapter's description.
std::string DescribeD3D11DeviceCandidate(const D3D11DeviceCandidate& candidate, const SelectedD3D11Device& made,
                                         const DXGI_ADAPTER_DESC* adapter);

}  // namespace tev::gfx

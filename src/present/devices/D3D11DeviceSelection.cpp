#include "present/devices/D3D11DeviceSelection.h"

#include <dxgi1_4.h>

#include <vector>

#include "core/log/Report.h"
#include "core/system/Adapters.h"
#include "core/system/GraphicsLibraries.h"

namespace tev::gfx {
namespace {

using CopyEngine::GpuVendor;

constexpr char kName[] = "tev::gfx::D3D11PresentDevice::Init";
constexpr D3D_FEATURE_LEVEL kLevels[] = {D3D_FEATURE_LEVEL_12_1, D3D_FEATURE_LEVEL_12_0, D3D_FEATURE_LEVEL_11_1,
                                         D3D_FEATURE_LEVEL_11_0};

ComPtr<IDXGIAdapter1> GetWarpAdapter(IDXGIFactory2& factory) {
    ComPtr<IDXGIFactory4> factory4;
    ComPtr<IDXGIAdapter1> adapter;
    if (!Failed(kName, factory.QueryInterface(IID_PPV_ARGS(&factory4)), "IDXGIFactory2::As(IDXGIFactory4)"))
        ReportD3DError(kName, factory4->EnumWarpAdapter(IID_PPV_ARGS(&adapter)), "IDXGIFactory4::EnumWarpAdapter");
    return adapter;
}

std::vector<D3D11DeviceCandidate> ListCandidates(const GfxRenderContext& context, DXGI_FORMAT lvbFormat,
                                                 IDXGIAdapter1* gpu, IDXGIAdapter1* warp) {
    const UINT flags = D3D11_CREATE_DEVICE_BGRA_SUPPORT | (context.IsDxgiDebug() ? D3D11_CREATE_DEVICE_DEBUG : 0);
    std::vector<D3D11DeviceCandidate> candidates;
    if (!context.IsUseWarp() || context.GetColorMode() == Colorspace10Bit)
        candidates = {{gpu, flags | D3D11_CREATE_DEVICE_VIDEO_SUPPORT}, {gpu, flags}};
    if (lvbFormat == DXGI_FORMAT_B8G8R8A8_UNORM)
        candidates.push_back({warp, flags});
    return candidates;
}

// Fills in the vendor and the description even when it fails.
HRESULT TryCandidate(const D3D11DeviceCandidate& candidate, SelectedD3D11Device& made) {
    const HRESULT result = DynD3D11CreateDevice(
        candidate.adapter, candidate.adapter ? D3D_DRIVER_TYPE_UNKNOWN : D3D_DRIVER_TYPE_WARP, nullptr, candidate.flags,
        kLevels, std::size(kLevels), D3D11_SDK_VERSION, &made.device, &made.level, &made.context);
    DXGI_ADAPTER_DESC desc = {};
    const bool described = candidate.adapter && SUCCEEDED(candidate.adapter->GetDesc(&desc));
    made.vendor = candidate.adapter ? CopyEngine::GetGpuVendor(desc.VendorId) : GpuVendor::Warp;
    made.description = DescribeD3D11DeviceCandidate(candidate, made, described ? &desc : nullptr);
    return result;
}

}  // namespace

std::string DescribeD3D11DeviceCandidate(const D3D11DeviceCandidate& candidate, const SelectedD3D11Device& made,
                                         const DXGI_ADAPTER_DESC* adapter) {
    std::string text = Format("driverType=%s,Flags=%u,FeatureLevel=%s", made.vendor == GpuVendor::Warp ? "WARP" : "HW",
                              candidate.flags, GetD3D11FeatureLevelName(made.level));
    if (adapter)
        text += Format(",vendorId=%x(%s)", adapter->VendorId, CopyEngine::GpuVendorToString(made.vendor));
    return text;
}

std::optional<SelectedD3D11Device> SelectD3D11Device(const GfxRenderContext& context, DXGI_FORMAT lvbFormat) {
    ComPtr<IDXGIFactory2> factory;
    const UINT factoryFlags = context.IsDxgiDebug() ? DXGI_CREATE_FACTORY_DEBUG : 0;
    if (Failed(kName, CreateDXGIFactory2(factoryFlags, IID_PPV_ARGS(&factory)), "CreateDXGIFactory1"))
        return std::nullopt;
    const ComPtr<IDXGIAdapter1> gpu =
        context.IsGpuPreferenceEnabled() ? GetAdapterWithPreference(factory.Get()) : GetDefaultAdapter(factory.Get());
    if (!gpu) {
        LogError("%s :: invalid dxgi adapter", kName);
        return std::nullopt;
    }
    const ComPtr<IDXGIAdapter1> warp = GetWarpAdapter(*factory.Get());

    for (const D3D11DeviceCandidate& candidate : ListCandidates(context, lvbFormat, gpu.Get(), warp.Get())) {
        SelectedD3D11Device made;
        if (const HRESULT result = TryCandidate(candidate, made); FAILED(result)) {
            ReportD3DError(kName, result, Format("D3D11CreateDevice(%s)", made.description.c_str()).c_str());
        } else if (made.vendor == GpuVendor::Warp && warp && candidate.adapter != warp.Get()) {
            LogInfo(
                "%s: device is created from a warp adapter which is not same as query from EnumWarpAdapter. "
                "message: %s",
                "Init", made.description.c_str());
        } else {
            return made;
        }
    }
    return std::nullopt;
}

const char* GetD3D11FeatureLevelName(D3D_FEATURE_LEVEL level) {
    switch (level) {
        case D3D_FEATURE_LEVEL_12_1:
            return "D3D_FEATURE_LEVEL_12_1";
        case D3D_FEATURE_LEVEL_12_0:
            return "D3D_FEATURE_LEVEL_12_0";
        case D3D_FEATURE_LEVEL_11_1:
            return "D3D_FEATURE_LEVEL_11_1";
        case D3D_FEATURE_LEVEL_11_0:
            return "D3D_FEATURE_LEVEL_11_0";
        default:
            return "UNKNOWN";
    }
}

}  // namespace tev::gfx

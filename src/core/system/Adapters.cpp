#include "core/system/Adapters.h"

#include <dxgi1_4.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <optional>

#include "core/log/Report.h"
#include "core/system/GraphicsLibraries.h"

namespace tev::gfx {
namespace {

using CopyEngine::GpuVendor;

constexpr char kDefaultAdapterName[] = "tev::gfx::GetDefaultAdapter";
constexpr GpuVendor kPreferredVendors[] = {GpuVendor::Nvidia, GpuVendor::Amd, GpuVendor::Intel};

std::atomic<GpuVendor> g_defaultAdapterVendor;

bool FailedTraced(const char* function, HRESULT result, const char* call) {
    ReportD3DErrorW(function, result, call);
    return FAILED(result);
}

ComPtr<IDXGIFactory2> CreateOwnFactory(const char* caller) {
    ComPtr<IDXGIFactory2> factory;
    FailedTraced(caller, CreateDXGIFactory2(0, IID_PPV_ARGS(&factory)), "CreateDXGIFactory2");
    return factory;
}

std::vector<ComPtr<IDXGIAdapter1>> ListAdapters(IDXGIFactory1& factory) {
    std::vector<ComPtr<IDXGIAdapter1>> adapters;
    ComPtr<IDXGIAdapter1> adapter;
    while (SUCCEEDED(factory.EnumAdapters1(static_cast<UINT>(adapters.size()), adapter.ReleaseAndGetAddressOf())))
        adapters.push_back(adapter);
    return adapters;
}

bool HasLuid(IDXGIAdapter1& adapter, LUID luid) {
    DXGI_ADAPTER_DESC1 desc = {};
    return SUCCEEDED(adapter.GetDesc1(&desc)) && desc.AdapterLuid.LowPart == luid.LowPart &&
           desc.AdapterLuid.HighPart == luid.HighPart;
}

std::optional<LUID> FindPrimaryDisplayAdapter() {
    std::vector<DISPLAYCONFIG_PATH_INFO> paths;
    std::vector<DISPLAYCONFIG_MODE_INFO> modes;
    if (GetDisplayConfig(QDC_ONLY_ACTIVE_PATHS, paths, modes) != ERROR_SUCCESS)
        return std::nullopt;
    for (const DISPLAYCONFIG_MODE_INFO& mode : modes) {
        if (mode.infoType == DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE && mode.sourceMode.position.x == 0 &&
            mode.sourceMode.position.y == 0)
            return mode.adapterId;
    }
    return std::nullopt;
}

ComPtr<IDXGIAdapter1> FindAdapter(IDXGIFactory1& factory, LUID luid) {
    ComPtr<IDXGIFactory4> factory4;
    if (!FailedTraced(kDefaultAdapterName, factory.QueryInterface(IID_PPV_ARGS(&factory4)),
                      "IDXGIFactory2::QueryInterface<IDXGIFactory4>")) {
        ComPtr<IDXGIAdapter1> adapter;
        FailedTraced(kDefaultAdapterName, factory4->EnumAdapterByLuid(luid, IID_PPV_ARGS(&adapter)),
                     "IDXGIFactory4::EnumAdapterByLuid");
        return adapter;
    }
    for (const ComPtr<IDXGIAdapter1>& adapter : ListAdapters(factory)) {
        if (HasLuid(*adapter.Get(), luid))
            return adapter;
    }
    return nullptr;
}

LONG QueryDisplayConfigOnce(uint32_t flags, std::vector<DISPLAYCONFIG_PATH_INFO>& paths,
                            std::vector<DISPLAYCONFIG_MODE_INFO>& modes) {
    UINT32 pathCount = 0;
    UINT32 modeCount = 0;
    if (const LONG error = GetDisplayConfigBufferSizes(flags, &pathCount, &modeCount); error != ERROR_SUCCESS)
        return error;
    if (pathCount == 0 || modeCount == 0)
        return ERROR_NOT_FOUND;
    try {
        paths.assign(pathCount, {});
        modes.assign(modeCount, {});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    const LONG error = QueryDisplayConfig(flags, &pathCount, paths.data(), &modeCount, modes.data(), nullptr);
    if (error == ERROR_SUCCESS) {
        paths.resize(pathCount);
        modes.resize(modeCount);
    }
    return error;
}

}  // namespace

LONG GetDisplayConfig(uint32_t flags, std::vector<DISPLAYCONFIG_PATH_INFO>& paths,
                      std::vector<DISPLAYCONFIG_MODE_INFO>& modes) {
    // A display may be added between asking for the sizes and asking for the content.
    LONG error = ERROR_INSUFFICIENT_BUFFER;
    while (error == ERROR_INSUFFICIENT_BUFFER)
        error = QueryDisplayConfigOnce(flags, paths, modes);
    if (error != ERROR_SUCCESS) {
        TRACE_ERROR("display configuration not read", error);
        paths.clear();
        modes.clear();
    }
    return error;
}

GpuVendor GetDefaultAdapterVendor() {
    return g_defaultAdapterVendor;
}

void SetDefaultAdapterVendor(GpuVendor vendor) {
    g_defaultAdapterVendor = vendor;
}

GpuVendor GetAdapterVendor(IDXGIAdapter* adapter) {
    DXGI_ADAPTER_DESC desc = {};
    return adapter && SUCCEEDED(adapter->GetDesc(&desc)) ? CopyEngine::GetGpuVendor(desc.VendorId) : GpuVendor::Unknown;
}

bool CheckMultiGpuBeingUsed(IDXGIFactory1* factory, VendorMap& driving) {
    driving.clear();
    if (!factory) {
        TRACE_ERROR("no factory");
        return false;
    }
    std::vector<DISPLAYCONFIG_PATH_INFO> paths;
    std::vector<DISPLAYCONFIG_MODE_INFO> modes;
    if (GetDisplayConfig(QDC_ONLY_ACTIVE_PATHS, paths, modes) != ERROR_SUCCESS) {
        if (const ComPtr<IDXGIAdapter1> adapter = GetDefaultAdapter(factory))
            driving[GetAdapterVendor(adapter.Get())].push_back(adapter);
        return false;
    }
    uint32_t count = 0;
    for (const ComPtr<IDXGIAdapter1>& adapter : ListAdapters(*factory)) {
        if (std::ranges::any_of(paths,
                                [&](const auto& path) { return HasLuid(*adapter.Get(), path.sourceInfo.adapterId); })) {
            driving[GetAdapterVendor(adapter.Get())].push_back(adapter);
            ++count;
        }
    }
    TRACE_INFO("adapters that drive displays", count);
    return count > 1;
}

bool CheckMultiGpuBeingUsedOwnFactory() {
    VendorMap driving;
    return CheckMultiGpuBeingUsed(CreateOwnFactory("tev::gfx::CheckMultiGpuBeingUsed").Get(), driving);
}

ComPtr<IDXGIAdapter1> GetAdapterWithPreference(IDXGIFactory1* factory) {
    VendorMap driving;
    CheckMultiGpuBeingUsed(factory, driving);
    for (const GpuVendor vendor : kPreferredVendors) {
        if (const auto found = driving.find(vendor); found != driving.end())
            return found->second.front();
    }
    return driving.empty() ? nullptr : driving.begin()->second.front();
}

ComPtr<IDXGIAdapter1> GetDefaultAdapter(IDXGIFactory1* factory) {
    if (!factory)
        return nullptr;
    const std::optional<LUID> primary = FindPrimaryDisplayAdapter();
    ComPtr<IDXGIAdapter1> adapter = primary ? FindAdapter(*factory, *primary) : nullptr;
    if (!adapter)
        FailedTraced(kDefaultAdapterName, factory->EnumAdapters1(0, &adapter), "IDXGIFactory1::EnumAdapters1");
    return adapter;
}

ComPtr<IDXGIAdapter1> GetDefaultAdapterOwnFactory() {
    return GetDefaultAdapter(CreateOwnFactory(kDefaultAdapterName).Get());
}

bool GpuPresent() {
    ComPtr<IDXGIFactory> factory;
    if (FailedTraced("tev::gfx::GpuPresent", DynCreateDXGIFactory(IID_PPV_ARGS(&factory)), "CreateDXGIFactory"))
        return false;
    ComPtr<IDXGIAdapter> adapter;
    for (UINT index = 0; SUCCEEDED(factory->EnumAdapters(index, adapter.ReleaseAndGetAddressOf())); ++index) {
        if (std::ranges::count(kPreferredVendors, GetAdapterVendor(adapter.Get())) > 0)
            return true;
    }
    return false;
}

}  // namespace tev::gfx

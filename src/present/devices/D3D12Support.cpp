/*
 * Puts capability questions to the drivers and switches on Direct3D 12 debugging aids. For the two
 * Supports functions a failed query and a missing feature both end as false, so callers need only
 * one fallback. The debug functions each fetch an optional interface and return early when it
 * cannot be had. Nothing is kept between calls, but EnableD3D12DebugLayer has to come before the
 * device that the other two take.
 */
#include "present/devices/D3D12Support.h"

#include <d3d12sdklayers.h>

#include <string>

#include "core/log/Report.h"
#include "core/util/Handles.h"

namespace tev::gfx {
namespace {

// Newer than the MinGW headers.
constexpr auto kFeatureDisplayable = static_cast<D3D11_FEATURE>(20);
constexpr auto kShaderModel65 = static_cast<D3D_SHADER_MODEL>(0x65);
constexpr IID kDebugDeviceId = {0x3FEBD6DD, 0x4973, 0x4787, {0x81, 0x94, 0xE4, 0x5F, 0x9E, 0x28, 0x92, 0x3E}};
constexpr UINT kReportSummaryAndDetail = 0x1 | 0x2;

struct DisplayableSupport {
    BOOL displayableTexture;
    UINT sharedResourceTier;
};

}  // namespace

// The high digit is the major version and the low one the minor: 0x65 splits into 6 and 5, while
// 0x67 is above kLastNamed and gets the open-ended name.
std::string GetShaderModelName(D3D_SHADER_MODEL model) {
    constexpr int kLastNamed = 0x66;
    return model > kLastNamed ? "D3D_SHADER_MODEL_6_7+" : Format("D3D_SHADER_MODEL_%d_%d", model >> 4, model & 0xF);
}

// Not in the unnamed namespace, where the compiler would conclude that nothing implements it.
struct D3D12DebugDevice : IUnknown {
    // The declaration order is the vtable layout of the COM interface, so the first two methods
    // must stay although only the third is called.
    virtual HRESULT STDMETHODCALLTYPE SetFeatureMask(UINT mask) = 0;
    virtual UINT STDMETHODCALLTYPE GetFeatureMask() = 0;
    virtual HRESULT STDMETHODCALLTYPE ReportLiveDeviceObjects(UINT flags) = 0;
};

bool SupportsDisplayableTextures(const char* function, ID3D11Device& device) {
    DisplayableSupport support = {};
    if (Failed(function, device.CheckFeatureSupport(kFeatureDisplayable, &support, sizeof(support)),
               "ID3D11Device::CheckFeatureSupport(D3D11_FEATURE_DISPLAYABLE)"))
        return false;
    return support.displayableTexture ||
           Refuse("%s :: displayable texture is not supported. disable copy engine.\n", function);
}

bool SupportsD3D12WindowTargets(const char* function, ID3D12Device& device) {
    // The field is input and output: it goes in as the highest model asked about and comes back
    // lowered to what is supported. A runtime that does not know the value fails the call, which
    // counts as a no.
    D3D12_FEATURE_DATA_SHADER_MODEL support = {kShaderModel65};
    if (Failed("tev::gfx::D3D11PresentDevice::CreateCopyEngineForLvb",
               device.CheckFeatureSupport(D3D12_FEATURE_SHADER_MODEL, &support, sizeof(support)),
               "Disable D3D12 window render target. ID3D12Device::CheckFeatureSupport(D3D_SHADER_MODEL_6_5)"))
        return false;
    if (support.HighestShaderModel >= kShaderModel65)
        return true;
    LogInfo(
        "%s :: Test WDDM 2.7: highest shader model found %s (< D3D_SHADER_MODEL_6_5). Disable D3D12 window render "
        "target.",
        function, GetShaderModelName(support.HighestShaderModel).c_str());
    return false;
}

void EnableD3D12DebugLayer() {
    ComPtr<ID3D12Debug1> debug;
    if (Failed("EnableD3D12DebugLayer", D3D12GetDebugInterface(IID_PPV_ARGS(&debug)), "D3D12GetDebugInterface"))
        return;
    debug->EnableDebugLayer();
    debug->SetEnableGPUBasedValidation(TRUE);
}

void EnableD3D12DebugBreakOnError(ID3D12Device& device) {
    ComPtr<ID3D12InfoQueue> messages;
    // The device offers this interface only while the debug layer is on; otherwise no break is
    // set.
    if (Failed("EnableD3D12DebugBreakOnError", device.QueryInterface(IID_PPV_ARGS(&messages)),
               "ID3D12Device::As(ID3D12InfoQueue)"))
        return;
    messages->SetBreakOnSeverity(D3D12_MESSAGE_SEVERITY_ERROR, TRUE);
    messages->SetBreakOnSeverity(D3D12_MESSAGE_SEVERITY_CORRUPTION, TRUE);
}

void ReportLiveD3D12Objects(ID3D12Device& device) {
    ComPtr<D3D12DebugDevice> debug;
    if (Failed("Terminate", device.QueryInterface(kDebugDeviceId, reinterpret_cast<void**>(debug.GetAddressOf())),
               "ID3D12Device::As(ID3D12DebugDevice)"))
        return;
    LogInfo(
        "%s: [DXDebugLayer (DX12)] Reporting live objects. There will be trace from debug layer if leak is detected.",
        "Terminate");
    debug->ReportLiveDeviceObjects(kReportSummaryAndDetail);
}

}  // namespace tev::gfx

/*
 * Creates Direct3D 11 devices through a function that the caller supplies, then places this
 * program's own functions in front of some of their methods. CreateDevice11 settles the feature
 * level, stores it in the device's Device11 record, and then intercepts the device, its context
 * and its DXGI objects. The record can be found again from the device or from one of its children,
 * and its timeline moves on with each call of Carry. New textures and views are tied to Texture11
 * records as they are created.
 */
#include "standins/platform/d3d11/Device11.h"

#include <d3d11_4.h>

#include <algorithm>
#include <span>

#include "standins/platform/calls/Attachment.h"
#include "standins/platform/calls/Intercept.h"
#include "standins/platform/d3d11/Context11.h"
#include "standins/platform/d3d11/Fences11.h"
#include "standins/platform/dxgi/Factory.h"

namespace standins {
namespace {

constexpr D3D_FEATURE_LEVEL kWinesHighestLevel = D3D_FEATURE_LEVEL_11_1;
// Serves a caller that passes no list. The first entry that fits is taken, so the order runs from
// high to low, and level 11_1 or above has to be asked for by name.
constexpr D3D_FEATURE_LEVEL kDefaultLevels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};

// Newer than the headers.
constexpr UINT kFeatureDisplayable = 20;
// The program reads this record by its memory layout, so the order and the sizes of the fields
// must stay as they are.
struct FeatureDataDisplayable {
    BOOL displayableTexture;
    UINT sharedResourceTier;
};

HRESULT QueryDevice(ID3D11Device* device, REFIID id, void** object) {
    if (TheState().options.fences && id == __uuidof(ID3D11Device5))
        return MakeDevice5(device, object);
    return device->QueryInterface(id, object);
}

D3D_FEATURE_LEVEL GetFeatureLevel(ID3D11Device* device) {
    // The stored level can be higher than that of Wine's device, so it is told to the program
    // alone. It is zero until CreateDevice11 sets it, and then the device answers for itself.
    const D3D_FEATURE_LEVEL level = Device11::Of(device)->featureLevel;
    return Call::IsByProgram() && level ? level : device->GetFeatureLevel();
}

HRESULT CheckFeatureSupport(ID3D11Device* device, D3D11_FEATURE feature, void* data, UINT size) {
    if (static_cast<UINT>(feature) != kFeatureDisplayable)
        return device->CheckFeatureSupport(feature, data, size);
    // The write below fills the whole record, two fields of four bytes each, so a size other than
    // 8 is refused.
    if (!data || size != sizeof(FeatureDataDisplayable))
        return Misuse("the feature's record has the wrong size");
    *static_cast<FeatureDataDisplayable*>(data) = {TheState().options.displayableTextures, 2};
    return S_OK;
}

HRESULT CreateTexture2D(ID3D11Device* device, const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                        ID3D11Texture2D** texture) {
    if (!desc || !IsTextureSize(desc->Width, desc->Height))
        return E_INVALIDARG;
    const HRESULT result = device->CreateTexture2D(desc, data, texture);
    // Direct3D returns S_FALSE when the caller passes no place for the texture and wants the
    // description checked only. Testing for S_OK rather than for success keeps the null pointer
    // from being read.
    if (result == S_OK)
        InterceptTextures(*texture);
    return result;
}

// A view shares in its texture's record, which is how a swap chain knows that one of its buffers is still held.
template <auto Create, class Desc, class View>
HRESULT CreateView(ID3D11Device* device, ID3D11Resource* resource, const Desc* desc, View** view) {
    const HRESULT result = (device->*Create)(resource, desc, view);
    // Of gives null for a buffer, so a view of one gets no texture record.
    if (result == S_OK)
        Attachment<Texture11>::Set(*view, Texture11::Of(resource));
    return result;
}

// A macro would split its arguments at the commas of a template argument list, so INTERCEPT takes
// these names instead.
constexpr auto kCreateRenderTargetView =
    CreateView<&ID3D11Device::CreateRenderTargetView, D3D11_RENDER_TARGET_VIEW_DESC, ID3D11RenderTargetView>;
constexpr auto kCreateShaderResourceView =
    CreateView<&ID3D11Device::CreateShaderResourceView, D3D11_SHADER_RESOURCE_VIEW_DESC, ID3D11ShaderResourceView>;
constexpr auto kCreateUnorderedAccessView =
    CreateView<&ID3D11Device::CreateUnorderedAccessView, D3D11_UNORDERED_ACCESS_VIEW_DESC, ID3D11UnorderedAccessView>;

void InterceptDevices(ID3D11Device* device) {
    INTERCEPT_QUERY(device, ID3D11Device, QueryDevice);
    INTERCEPT(device, ID3D11Device, GetFeatureLevel, GetFeatureLevel);
    INTERCEPT(device, ID3D11Device, CheckFeatureSupport, CheckFeatureSupport);
    INTERCEPT(device, ID3D11Device, CreateTexture2D, CreateTexture2D);
    INTERCEPT(device, ID3D11Device, CreateRenderTargetView, kCreateRenderTargetView);
    INTERCEPT(device, ID3D11Device, CreateShaderResourceView, kCreateShaderResourceView);
    INTERCEPT(device, ID3D11Device, CreateUnorderedAccessView, kCreateUnorderedAccessView);
    INTERCEPT(device, ID3D11Device, CheckFormatSupport);
    INTERCEPT(device, ID3D11Device, CreateBlendState);
    INTERCEPT(device, ID3D11Device, CreateBuffer);
    INTERCEPT(device, ID3D11Device, CreateComputeShader);
    INTERCEPT(device, ID3D11Device, CreateDeferredContext);
    INTERCEPT(device, ID3D11Device, CreateDepthStencilState);
    INTERCEPT(device, ID3D11Device, CreateInputLayout);
    INTERCEPT(device, ID3D11Device, CreatePixelShader);
    INTERCEPT(device, ID3D11Device, CreateQuery);
    INTERCEPT(device, ID3D11Device, CreateRasterizerState);
    INTERCEPT(device, ID3D11Device, CreateSamplerState);
    INTERCEPT(device, ID3D11Device, CreateVertexShader);
    INTERCEPT(device, ID3D11Device, GetDeviceRemovedReason);
    INTERCEPT(device, ID3D11Device, OpenSharedResource);
    // The cast makes no query, so it relies on the device's method table reaching as far as
    // ID3D11Device1.
    INTERCEPT(static_cast<ID3D11Device1*>(device), ID3D11Device1, CreateDeviceContextState);
}

}  // namespace

std::shared_ptr<Device11> Device11::Of(ID3D11Device* device) {
    return Attachment<Device11>::GetOrMake(device);
}

std::shared_ptr<Device11> Device11::Of(ID3D11DeviceChild* child) {
    ComPtr<ID3D11Device> device;
    child->GetDevice(&device);
    return Of(device.Get());
}

void Device11::Carry(const std::vector<TextureUse>& uses) {
    // Must come before the loop, so that BeforeUse sees the timeline at the step of this work and
    // not at that of the work before it.
    timeline->Advance();
    for (const auto& [texture, area, access] : uses) {
        if (texture)
            texture->BeforeUse(*timeline, area, access);
    }
    // On Windows, Direct2D flushes at the end of its drawing.
    if (!Call::IsByProgram())
        NoteFlush();
}

HRESULT CreateDevice11(PFN_D3D11_CREATE_DEVICE create, IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType,
                       HMODULE software, UINT flags, const D3D_FEATURE_LEVEL* levels, UINT levelCount, UINT sdkVersion,
                       ID3D11Device** deviceOut, D3D_FEATURE_LEVEL* levelOut, ID3D11DeviceContext** contextOut) {
    // Both sides must agree: an adapter with D3D_DRIVER_TYPE_HARDWARE gives true against false and
    // is refused, while no adapter with that type gives false on both sides and passes.
    if ((adapter != nullptr) != (driverType == D3D_DRIVER_TYPE_UNKNOWN))
        return Misuse("the driver type must be unknown with an adapter, and only then");
    const auto asked = levels ? std::span(levels, levelCount) : std::span(kDefaultLevels);
    // Takes the first level in the caller's order that the options allow, which need not be the
    // highest. An empty list, or one with nothing low enough, ends in DXGI_ERROR_UNSUPPORTED.
    const auto level = std::ranges::find_if(asked, [](auto each) { return each <= TheState().options.featureLevel; });
    if (level == asked.end())
        return DXGI_ERROR_UNSUPPORTED;

    // With 12_0 as the allowed level and a list of 12_1, 12_0, 11_0, the search stops at 12_0.
    // Wine is then asked for 11_1, while the program is told 12_0.
    const D3D_FEATURE_LEVEL winesLevel = std::min(*level, kWinesHighestLevel);
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    // The context is requested even if the caller wants none, because it has to be intercepted
    // below.
    const HRESULT result =
        create(adapter, driverType, software, flags, &winesLevel, 1, sdkVersion, &device, nullptr, &context);
    if (FAILED(result))
        return result;

    // Set before the interception, since the replaced GetFeatureLevel reads it.
    Device11::Of(device.Get())->featureLevel = *level;
    TheState().objects.Watch(device.Get(), "D3D11CreateDevice");
    InterceptDevices(device.Get());
    InterceptContexts(context.Get());
    InterceptDxgiOf(device.Get(), driverType == D3D_DRIVER_TYPE_WARP);
    if (levelOut)
        *levelOut = *level;
    if (deviceOut)
        *deviceOut = device.Detach();
    if (contextOut)
        *contextOut = context.Detach();
    // S_FALSE tells a caller that took neither object that creation would have worked; both are
    // released on return.
    return deviceOut || contextOut ? S_OK : S_FALSE;
}

}  // namespace standins

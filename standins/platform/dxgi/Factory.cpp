#include "standins/platform/dxgi/Factory.h"

#include <d3d12.h>
#include <dxgi1_4.h>

#include "standins/platform/calls/Attachment.h"
#include "standins/platform/calls/Intercept.h"
#include "standins/platform/dxgi/SwapChain.h"

namespace standins {
namespace {

constexpr UINT kWarpVendorId = 0x1414;

// Wine makes a new object each time it is asked for an adapter, so one of them can play WARP.
struct WarpMark {};

// The method is a template argument, so one body serves both description structures. Wine fills in
// the description, and only the vendor is then overwritten, and only on success.
template <auto GetDesc, class Desc>
HRESULT DescribeAdapter(IDXGIAdapter1* adapter, Desc* desc) {
    const HRESULT result = (adapter->*GetDesc)(desc);
    if (SUCCEEDED(result))
        desc->VendorId = Attachment<WarpMark>::Get(adapter) ? kWarpVendorId : TheState().options.vendorId;
    return result;
}

constexpr auto kGetDesc = DescribeAdapter<&IDXGIAdapter1::GetDesc, DXGI_ADAPTER_DESC>;
constexpr auto kGetDesc1 = DescribeAdapter<&IDXGIAdapter1::GetDesc1, DXGI_ADAPTER_DESC1>;

// Marks a fresh object for adapter 0 and hands it out as WARP, so that DescribeAdapter later
// reports the WARP vendor for it. If Wine reused its adapter objects, the mark would show on the
// ordinary adapter 0 too. Without the option, or without an adapter 0, Wine's own answer is
// returned.
HRESULT EnumWarpAdapter(IDXGIFactory4* factory, REFIID id, void** warp) {
    ComPtr<IDXGIAdapter1> adapter;
    if (!TheState().options.warpAdapter || FAILED(factory->EnumAdapters1(0, &adapter)))
        return factory->EnumWarpAdapter(id, warp);
    Attachment<WarpMark>::GetOrMake(adapter.Get());
    return adapter->QueryInterface(id, warp);
}

bool IsLeftToWine(IUnknown* device) {
    const PlatformOptions& options = TheState().options;
    ComPtr<ID3D12CommandQueue> queue;
    return !options.swapChains || (options.direct3D12 == Direct3D12::Wine && device &&
                                   SUCCEEDED(device->QueryInterface(IID_PPV_ARGS(&queue))));
}

HRESULT CreateSwapChainForHwnd(IDXGIFactory4* factory, IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                               const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullScreen, IDXGIOutput* output,
                               IDXGISwapChain1** swapChain) {
    if (IsLeftToWine(device))
        return factory->CreateSwapChainForHwnd(device, window, desc, fullScreen, output, swapChain);
    return desc && IsWindow(window) ? SwapChain::Create(device, window, *desc, swapChain) : DXGI_ERROR_INVALID_CALL;
}

HRESULT CreateSwapChainForComposition(IDXGIFactory4* factory, IUnknown* device, const DXGI_SWAP_CHAIN_DESC1* desc,
                                      IDXGIOutput* output, IDXGISwapChain1** swapChain) {
    if (IsLeftToWine(device))
        return factory->CreateSwapChainForComposition(device, desc, output, swapChain);
    // The null window is what makes the swap chain one for composition: it takes no claim and is
    // sized by its description alone.
    return desc ? SwapChain::Create(device, nullptr, *desc, swapChain) : DXGI_ERROR_INVALID_CALL;
}

void InterceptAdapters(IDXGIAdapter1* adapter) {
    INTERCEPT_QUERY(adapter, IDXGIAdapter1);
    INTERCEPT(adapter, IDXGIAdapter1, GetDesc, kGetDesc);
    INTERCEPT(adapter, IDXGIAdapter1, GetDesc1, kGetDesc1);
    INTERCEPT(adapter, IDXGIAdapter1, EnumOutputs);
    INTERCEPT(adapter, IDXGIAdapter1, GetParent);
}

}  // namespace

void InterceptFactories(IUnknown* anyFactory) {
    ComPtr<IDXGIFactory4> factory4;
    if (FAILED(anyFactory->QueryInterface(IID_PPV_ARGS(&factory4))))
        return;
    IDXGIFactory4* factory = factory4.Get();
    INTERCEPT_QUERY(factory, IDXGIFactory4);
    INTERCEPT(factory, IDXGIFactory4, CreateSwapChainForComposition, CreateSwapChainForComposition);
    INTERCEPT(factory, IDXGIFactory4, CreateSwapChainForHwnd, CreateSwapChainForHwnd);
    INTERCEPT(factory, IDXGIFactory4, EnumWarpAdapter, EnumWarpAdapter);
    INTERCEPT(factory, IDXGIFactory4, EnumAdapterByLuid);
    INTERCEPT(factory, IDXGIFactory4, EnumAdapters);
    INTERCEPT(factory, IDXGIFactory4, EnumAdapters1);
    INTERCEPT(factory, IDXGIFactory4, MakeWindowAssociation);
    if (ComPtr<IDXGIAdapter1> adapter; SUCCEEDED(factory->EnumAdapters1(0, &adapter)))
        InterceptAdapters(adapter.Get());
}

void InterceptDxgiOf(ID3D11Device* device, bool isWarp) {
    ComPtr<IDXGIDevice> dxgiDevice;
    ComPtr<IDXGIAdapter1> adapter;
    ComPtr<IDXGIFactory1> factory;
    // Both parents are fetched before anything is intercepted, so a failure on the way up leaves
    // the device, adapter and factory as they were.
    if (FAILED(device->QueryInterface(IID_PPV_ARGS(&dxgiDevice))) ||
        FAILED(dxgiDevice->GetParent(IID_PPV_ARGS(&adapter))) || FAILED(adapter->GetParent(IID_PPV_ARGS(&factory))))
        return;
    INTERCEPT(dxgiDevice.Get(), IDXGIDevice, GetAdapter);
    INTERCEPT(dxgiDevice.Get(), IDXGIDevice, GetParent);
    InterceptFactories(factory.Get());
    if (isWarp)
        Attachment<WarpMark>::GetOrMake(adapter.Get());
}

}  // namespace standins

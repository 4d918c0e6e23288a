/*
 * Describes, makes, resizes and presents flip-model swap chains on behalf of the targets that fill
 * them. A pattern from DescribeSwapChain goes through DescribeSwapChain1, which adds a size and
 * the current flags, to one of the two makers; ResizeBuffers later takes the format from such a
 * pattern. Makers and resizing check the size before they call DXGI. Nothing is remembered between
 * calls, so the caller owns the swap chain and keeps the order.
 */
#include "present/targets/DxgiSwapChain.h"

#include <dxgi1_4.h>

#include "core/config/Configuration.h"
#include "core/log/Report.h"
#include "core/system/SystemInfo.h"
#include "present/targets/SwapChainSize.h"

namespace tev::gfx {
namespace {

// The flip model needs at least two buffers. ResizeBuffers passes the same number, so a resize
// leaves the count alone.
constexpr UINT kBufferCount = 2;
constexpr DXGI_RATIONAL kRefreshRate = {60, 1};

// DISPLAY_ONLY shows the picture on the screen but keeps it out of captures. Both conditions must
// hold, or no flag is set.
UINT SwapChainFlags() {
    return IsWindows11OrGreater() && IsVelamenScreenCaptureEnabled() ? DXGI_SWAP_CHAIN_FLAG_DISPLAY_ONLY : 0;
}

// What DXGI answers for buffers that it cannot make.
constexpr HRESULT kRefusedSize = E_INVALIDARG;

bool BuffersFit(const char* function, HWND window, uint32_t width, uint32_t height) {
    return SwapChainFitsLogged(function, window, {width, height}, kLargestTexture);
}

}  // namespace

DXGI_SWAP_CHAIN_DESC DescribeSwapChain(HWND window, uint32_t width, uint32_t height, DXGI_FORMAT format) {
    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferDesc.Width = width;
    desc.BufferDesc.Height = height;
    desc.BufferDesc.RefreshRate = kRefreshRate;
    desc.BufferDesc.Format = format;
    // Flip-model buffers cannot be multisampled.
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = kBufferCount;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL;
    return desc;
}

DXGI_SWAP_CHAIN_DESC1 DescribeSwapChain1(const DXGI_SWAP_CHAIN_DESC& pattern, SIZE size) {
    DXGI_SWAP_CHAIN_DESC1 desc = {};
    desc.Width = size.cx;
    desc.Height = size.cy;
    desc.Format = pattern.BufferDesc.Format;
    desc.SampleDesc = pattern.SampleDesc;
    desc.BufferUsage = pattern.BufferUsage;
    desc.BufferCount = pattern.BufferCount;
    // Buffers that differ in size from the window are stretched to it, which scaling mode relies
    // on. Composition swap chains accept no other scaling.
    desc.Scaling = DXGI_SCALING_STRETCH;
    desc.SwapEffect = pattern.SwapEffect;
    desc.Flags = SwapChainFlags();
    return desc;
}

HRESULT MakeSwapChainForHwnd(const char* function, IDXGIFactory2& factory, IUnknown* device, HWND window,
                             const DXGI_SWAP_CHAIN_DESC1& desc, ComPtr<IDXGISwapChain1>& swapChain) {
    if (!BuffersFit(function, window, desc.Width, desc.Height))
        return kRefusedSize;
    return factory.CreateSwapChainForHwnd(device, window, &desc, nullptr, nullptr, &swapChain);
}

HRESULT MakeSwapChainForComposition(const char* function, IDXGIFactory2& factory, IUnknown* device,
                                    const DXGI_SWAP_CHAIN_DESC1& desc, ComPtr<IDXGISwapChain1>& swapChain) {
    if (!BuffersFit(function, nullptr, desc.Width, desc.Height))
        return kRefusedSize;
    return factory.CreateSwapChainForComposition(device, &desc, nullptr, &swapChain);
}

bool SetColorSpaceOfFormat(const char* function, IDXGISwapChain1& swapChain, DXGI_FORMAT format, const char* call) {
    if (format != DXGI_FORMAT_R10G10B10A2_UNORM)
        return true;
    LogInfo("Setting DXGI_FORMAT_R10G10B10A2_UNORM on swap chain");
    ComPtr<IDXGISwapChain3> swapChain3;
    // SetColorSpace1 belongs to IDXGISwapChain3, and the short circuit keeps a null pointer from
    // being used when the query fails.
    return !Failed(function, swapChain.QueryInterface(IID_PPV_ARGS(&swapChain3)), call) &&
           !Failed(function, swapChain3->SetColorSpace1(DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020), call);
}

// Walks from the device to its adapter and on to the factory behind it, because a swap chain has
// to come from the factory that its device belongs to; a newly created one would not do.
ComPtr<IDXGIFactory2> GetFactory(const char* function, ID3D11Device& device) {
    ComPtr<IDXGIDevice> dxgiDevice;
    ComPtr<IDXGIAdapter1> adapter;
    ComPtr<IDXGIFactory2> factory;
    if (Failed(function, device.QueryInterface(IID_PPV_ARGS(&dxgiDevice)),
               "ID3D11Device::QueryInterface IDXGIDevice") ||
        Failed(function, dxgiDevice->GetParent(IID_PPV_ARGS(&adapter)), "IDXGIDevice::GetParent") ||
        Failed(function, adapter->GetParent(IID_PPV_ARGS(&factory)), "IDXGIAdapter1::As(IDXGIFactory2)"))
        return nullptr;
    return factory;
}

// Tells the caller what it got when a side of 0 left the choice to DXGI.
SIZE GetBufferSize(IDXGISwapChain1& swapChain) {
    DXGI_SWAP_CHAIN_DESC desc = {};
    if (FAILED(swapChain.GetDesc(&desc)))
        return {};
    return {static_cast<LONG>(desc.BufferDesc.Width), static_cast<LONG>(desc.BufferDesc.Height)};
}

SIZE GetTextureSize(ID3D11Texture2D& texture) {
    D3D11_TEXTURE2D_DESC desc = {};
    texture.GetDesc(&desc);
    return {static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
}

HRESULT ResizeBuffers(const char* function, IDXGISwapChain1& swapChain, const DXGI_SWAP_CHAIN_DESC& pattern,
                      SIZE size) {
    if (!BuffersFit(function, nullptr, size.cx, size.cy))
        return kRefusedSize;
    // ResizeBuffers sets the format and the flags along with the size, so both are passed again
    // each time.
    return Reported(
        function, swapChain.ResizeBuffers(kBufferCount, size.cx, size.cy, pattern.BufferDesc.Format, SwapChainFlags()),
        "IDXGISwapChain1::ResizeBuffers");
}

HRESULT PresentRects(IDXGISwapChain1& swapChain, std::span<const RECT> rects) {
    DXGI_PRESENT_PARAMETERS parameters = {};
    parameters.DirtyRectsCount = static_cast<UINT>(rects.size());
    parameters.pDirtyRects = rects.empty() ? nullptr : const_cast<RECT*>(rects.data());  // only read
    // An interval of 0 does not wait for the vertical blank.
    return swapChain.Present1(0, 0, &parameters);
}

void DestroyReleasedObjects(ID3D11DeviceContext& context) {
    // Clearing comes first: it drops the references that the context holds, and only then can the
    // flush destroy what was bound. All pipeline state is lost, so the next drawing has to set it
    // again.
    context.ClearState();
    context.Flush();
}

}  // namespace tev::gfx

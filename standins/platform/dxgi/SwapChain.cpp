/*
 * Serves the DXGI swap chain interfaces on top of a pair of FlipBuffers and a Presentation. Create
 * checks the description, claims the window, allocates the buffers and only then makes the object.
 * Each present is validated, moves its pixels through the buffers into the presentation's picture,
 * and then has that picture painted. The rectangles of one present are kept for the next, because
 * the buffers need them to catch up; a resize replaces buffers and picture and forgets those
 * rectangles.
 */
#include "standins/platform/dxgi/SwapChain.h"

#include <algorithm>
#include <utility>

namespace standins {
namespace {

// A window takes one flip-model swap chain at a time.
struct WindowClaim : Listed<WindowClaim> {
    // The claim lasts as long as the object. It is shared among the buffers, so a buffer that the
    // program still holds keeps the window taken even after the swap chain is gone.
    explicit WindowClaim(HWND claimed) : window(claimed) {}

    static bool Exists(HWND window) {
        return Any([&](const WindowClaim& claim) { return claim.window == window; });
    }

    HWND window;
};

// Fills in the window's size where the description has none, and checks the rest.
HRESULT Complete(DXGI_SWAP_CHAIN_DESC1& desc, HWND window) {
    constexpr LONG kSizeForEmptyWindow = 8;
    if (RECT client; window && GetClientRect(window, &client)) {
        // A client rectangle starts at 0, so its right and bottom are the size. A width of 0
        // becomes 640 in a window 640 wide, and 8 in one with no client area. Without a window, a
        // 0 stays and goes on to the size check.
        desc.Width = desc.Width ? desc.Width : (client.right ? client.right : kSizeForEmptyWindow);
        desc.Height = desc.Height ? desc.Height : (client.bottom ? client.bottom : kSizeForEmptyWindow);
    }
    if (desc.SwapEffect != DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL || desc.BufferCount != FlipBuffers::kCount ||
        desc.Scaling != DXGI_SCALING_STRETCH || !IsCoveredFormat(desc.Format))
        return Uncovered("this kind of swap chain");
    if (desc.SampleDesc.Count != 1 || (window && desc.AlphaMode == DXGI_ALPHA_MODE_PREMULTIPLIED))
        return Misuse("the swap chain cannot have that sample count or alpha mode", DXGI_ERROR_INVALID_CALL);
    return IsTextureSize(desc.Width, desc.Height) ? S_OK : DXGI_ERROR_INVALID_CALL;
}

}  // namespace

// The description is taken by value, so that Complete can fill in the size without touching the
// caller's copy.
HRESULT SwapChain::Create(IUnknown* device, HWND window, DXGI_SWAP_CHAIN_DESC1 desc, IDXGISwapChain1** swapChain) {
    if (TheState().objects.IsOnRemovedDevice(device))
        return DXGI_ERROR_DEVICE_REMOVED;
    if (const HRESULT result = Complete(desc, window); FAILED(result))
        return result;
    // This has to be checked before the new claim is made below, which would itself be found.
    if (window && WindowClaim::Exists(window)) {
        return Hazard("the window still has a swap chain: release it and its buffers, then clear the state and flush",
                      E_ACCESSDENIED);
    }
    auto buffers = FlipBuffers::On(device, window ? std::make_shared<WindowClaim>(window) : nullptr);
    if (!buffers)
        return Misuse("it takes a Direct3D 11 device or a direct queue", DXGI_ERROR_INVALID_CALL);
    const HRESULT result = buffers->Allocate(desc);
    return FAILED(result) ? result : Make<SwapChain>(window, desc, std::move(buffers))->HandOut(swapChain);
}

// The presentation asks `buffers_` for the API, not the parameter, which has been moved from by
// then. This relies on `buffers_` being declared before `presentation_`. A missing window sets the
// composition flag.
SwapChain::SwapChain(HWND window, const DXGI_SWAP_CHAIN_DESC1& desc, std::unique_ptr<FlipBuffers> buffers)
    : ComObject(Methods()),
      window_(window),
      desc_(desc),
      buffers_(std::move(buffers)),
      presentation_({buffers_->GetApi(), window, !window, desc.Width, desc.Height, desc.Format, desc.Flags}) {}

const MethodTable& SwapChain::Methods() {
    // Built on the first call and shared by all swap chains.
    static const MethodTable table(
        "IDXGISwapChain3",
        {__uuidof(IDXGISwapChain), __uuidof(IDXGISwapChain1), __uuidof(IDXGISwapChain2), __uuidof(IDXGISwapChain3)},
        {
            SERVE(SwapChain, IDXGISwapChain, GetBuffer),
            SERVE(SwapChain, IDXGISwapChain, GetDesc),
            SERVE(SwapChain, IDXGISwapChain, GetDevice),
            SERVE(SwapChain, IDXGISwapChain, GetLastPresentCount),
            SERVE(SwapChain, IDXGISwapChain, Present),
            SERVE(SwapChain, IDXGISwapChain, ResizeBuffers),
            SERVE(SwapChain, IDXGISwapChain1, GetDesc1),
            SERVE(SwapChain, IDXGISwapChain1, GetHwnd),
            SERVE(SwapChain, IDXGISwapChain1, Present1),
            SERVE(SwapChain, IDXGISwapChain3, GetCurrentBackBufferIndex),
            SERVE(SwapChain, IDXGISwapChain3, SetColorSpace1),
        });
    return table;
}

HRESULT SwapChain::Present1(UINT interval, UINT flags, const DXGI_PRESENT_PARAMETERS* parameters) {
    if (!parameters || (parameters->DirtyRectsCount > 0 && !parameters->pDirtyRects))
        return Misuse("the parameters or their rectangles are missing", DXGI_ERROR_INVALID_CALL);
    if (parameters->pScrollRect)
        return Uncovered("a scroll rectangle");
    // A count of 0 gives an empty span, whatever the pointer is, and that means the whole buffer.
    return Flip(interval, flags, {parameters->pDirtyRects, parameters->DirtyRectsCount});
}

// The interval is not used. All checks come before the first change, so a rejected present leaves
// the buffers, the picture and the present count alone.
HRESULT SwapChain::Flip(UINT, UINT flags, std::span<const RECT> dirtyRects) {
    if (flags != 0)
        return Uncovered("present flags");
    const RECT whole = presentation_.picture.Bounds();
    if (!std::ranges::all_of(dirtyRects,
                             [&](const RECT& rect) { return Contains(whole, rect) && !IsRectEmpty(&rect); }))
        return Misuse("a dirty rectangle is empty or reaches outside the buffer", DXGI_ERROR_INVALID_CALL);

    // The buffers need real rectangles, so an empty list becomes one that covers everything.
    // NotePresent gets the original list, since there an empty one already means the whole
    // picture.
    const std::span<const RECT> changed = dirtyRects.empty() ? std::span(&whole, 1) : dirtyRects;
    buffers_->Flip(changed, lastChanged_, presentation_.picture);
    // Stored only after the flip has used the previous list. If the first present gives no
    // rectangles, the second A and the third B, the second flip carries the whole buffer and the
    // third carries A.
    lastChanged_.assign(changed.begin(), changed.end());
    presentation_.NotePresent(dirtyRects);
    return S_OK;
}

// A count of 0 and an unknown format keep the present values, and a size of 0 takes the window's.
// With all of them left out in a 640x480 window, the buffers become 640x480 in the old format. The
// flags are replaced in any case.
HRESULT SwapChain::ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format, UINT flags) {
    if (buffers_->AreHeld())
        return Hazard("a buffer, a view of one or recorded work on one is still held", DXGI_ERROR_INVALID_CALL);
    DXGI_SWAP_CHAIN_DESC1 desc = desc_;
    desc.BufferCount = count ? count : desc.BufferCount;
    desc.Width = width;
    desc.Height = height;
    desc.Format = format == DXGI_FORMAT_UNKNOWN ? desc.Format : format;
    desc.Flags = flags;
    HRESULT result = Complete(desc, window_);
    if (SUCCEEDED(result))
        result = buffers_->Allocate(desc);
    if (FAILED(result))
        return result;

    // The new description is adopted only once the buffers exist. The old rectangles must go, as
    // they could reach outside smaller buffers.
    desc_ = desc;
    lastChanged_.clear();
    presentation_.info.flags = flags;
    presentation_.Resize(desc.Width, desc.Height, desc.Format);
    return S_OK;
}

HRESULT SwapChain::GetBuffer(UINT index, REFIID id, void** buffer) {
    return index < FlipBuffers::kCount ? buffers_->Get(index, id, buffer)
                                       : Misuse("there is no such buffer", DXGI_ERROR_INVALID_CALL);
}

// The refresh rate is left at zero, and the swap chain is reported as windowed in every case.
HRESULT SwapChain::GetDesc(DXGI_SWAP_CHAIN_DESC* desc) {
    *desc = {.BufferDesc = {.Width = desc_.Width, .Height = desc_.Height, .Format = desc_.Format},
             .SampleDesc = desc_.SampleDesc,
             .BufferUsage = desc_.BufferUsage,
             .BufferCount = desc_.BufferCount,
             .OutputWindow = window_,
             .Windowed = TRUE,
             .SwapEffect = desc_.SwapEffect,
             .Flags = desc_.Flags};
    return S_OK;
}

HRESULT SwapChain::GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc) {
    *desc = desc_;
    return S_OK;
}

// A swap chain for composition has no window.
HRESULT SwapChain::GetHwnd(HWND* window) {
    if (!window)
        return E_INVALIDARG;
    *window = window_;
    // The null window of a composition swap chain is still written out before the error is
    // returned.
    return window_ ? S_OK : DXGI_ERROR_INVALID_CALL;
}

// Counts successful presents since creation; a resize does not reset it.
HRESULT SwapChain::GetLastPresentCount(UINT* count) {
    *count = static_cast<UINT>(presentation_.info.presents);
    return S_OK;
}

HRESULT SwapChain::SetColorSpace1(DXGI_COLOR_SPACE_TYPE colorSpace) {
    // Checked against the current format. On a mismatch the earlier colour space stays in force.
    if (colorSpace == DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020 && desc_.Format != DXGI_FORMAT_R10G10B10A2_UNORM)
        return Misuse("HDR10 needs a 10-bit format");
    presentation_.info.colorSpace = colorSpace;
    return S_OK;
}

}  // namespace standins

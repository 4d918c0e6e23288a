/*
 * Presents the picture of one application window through a swap chain of the session's size. Init
 * and Resize prepare the swap chain and the dimming shader; Present then cuts the dirty rectangles
 * to the visible part, copies them from the source texture to the back buffer and flips. With
 * composition on, a WindowComposition stretches the picture to the local window until the session
 * catches up. desc_.info holds the wanted geometry, while desc_.sessionRect is updated only after
 * a swap chain of that size exists. `presented_` decides whether a flip may name dirty rectangles.
 */
#include "present/targets/D3D11SeamlessRenderTarget.h"

#include <algorithm>

#include "core/RectReports.h"
#include "core/log/Report.h"
#include "core/util/Edge.h"
#include "gpu/CopyRect.h"
#include "gpu/D3D11Lvb.h"
#include "gpu/copyengine/D3D12CopyEngine.h"
#include "gpu/shaderlib/DimShader.h"
#include "present/targets/DxgiSwapChain.h"
#include "present/targets/WindowComposition.h"

namespace tev::gfx {
namespace {

constexpr char kCreateName[] = "tev::gfx::D3D11SeamlessRenderTarget::CreateSwapChain";
constexpr char kGetBufferCall[] = "IDXGISwapChain::GetBuffer (seamless render target)";
constexpr char kColorSpaceCall[] = "IDXGISwapChain1::As(IDXGIAdapter3)";
constexpr uint16_t kFullBrightness = 100;

// Empty for a window that is gone.
RECT ScreenRectOf(HWND window) {
    RECT rect = {};
    return GetWindowRect(window, &rect) ? rect : RECT{};
}

// Window sides are passed on as 16 bits: -5 becomes 0 and 70000 becomes 65535 instead of wrapping.
uint16_t ToWindowSide(int32_t side) {
    return static_cast<uint16_t>(std::clamp<int32_t>(side, 0, UINT16_MAX));
}

}  // namespace

D3D11SeamlessRenderTarget::D3D11SeamlessRenderTarget(const DXGI_SWAP_CHAIN_DESC& desc, ID3D11Device* device,
                                                     SourceTexture source, Options options)
    : swapChainDesc_(desc), device_(device), source_(std::move(source)), options_(std::move(options)) {
    // Percentages above 100 count as 100, so 250 dims like 100.
    options_.dimPercentage = std::min(options_.dimPercentage, kFullBrightness);
}

D3D11SeamlessRenderTarget::~D3D11SeamlessRenderTarget() {
    Terminate();
}

bool D3D11SeamlessRenderTarget::Init(const SeamlessTargetDesc& desc) {
    constexpr char kName[] = "tev::gfx::D3D11SeamlessRenderTarget::Init";
    if (!device_ || !source_.texture || !SeamlessRenderTarget::Init(desc))
        return false;
    // Factory and context come before the swap chain, because creating it needs the first and
    // releasing it the second.
    factory_ = GetFactory(kName, *device_.Get());
    device_->GetImmediateContext(context_.ReleaseAndGetAddressOf());
    if (!factory_ || !RecreateSwapChain(kName))
        return false;
    InitializeDimShader();
    // Recorded last, so a failed Init does not claim a size that was never reached.
    desc_.sessionRect = desc_.info->sessionRect;
    return true;
}

void D3D11SeamlessRenderTarget::Terminate() {
    // Comes first because it still needs context_, which is dropped below.
    ReleaseSwapChain();
    // child_ is only ever made by options_.windows, so that pointer is set whenever child_ is. The
    // removal also needs desc_.window, hence its place before the base class's Terminate and the
    // clearing of options_.
    if (child_)
        Guarded("Terminate", [&] { options_.windows->RemoveSeamlessWindow(desc_.window); });
    SeamlessRenderTarget::Terminate();
    child_.reset();
    options_ = {};
    source_ = {};
    factory_.Reset();
    context_.Reset();
    device_.Reset();
}

void D3D11SeamlessRenderTarget::ReleaseSwapChain() {
    // The shader was built on the back buffer and the composition on the swap chain, so both go
    // before the swap chain does.
    dimShader_.reset();
    composition_.reset();
    presented_ = false;
    if (swapChain_) {
        swapChain_.Reset();
        // Direct3D 11 may put off destroying released objects, and the old swap chain must be gone
        // before the same window gets another.
        DestroyReleasedObjects(*context_.Get());
    }
}

// Starts from nothing and, on failure, ends with nothing: the second release clears a swap chain
// that was made but failed a later step, such as setting its colour space. An empty session
// rectangle is refused without trying.
bool D3D11SeamlessRenderTarget::RecreateSwapChain(const char* function) {
    ReleaseSwapChain();
    if (!IsEmpty(desc_.info->sessionRect) && CreateSwapChain())
        return true;
    ReleaseSwapChain();
    const SIZE size = SessionSize();
    return Refuse("%s :: Render target creation failed for HostId = %d, width = %d, height = %d.", function,
                  desc_.hostId, size.cx, size.cy);
}

bool D3D11SeamlessRenderTarget::CreateSwapChain() {
    // The child window is kept when the swap chain is rebuilt, so it is requested again only if
    // there is none yet. Without a child the picture goes to the application window.
    if (!child_ && options_.windows)
        child_ = options_.windows->AddSeamlessWindow(desc_.window);
    const HWND window = child_ ? child_->GetHwnd() : desc_.window;
    const DXGI_SWAP_CHAIN_DESC1 desc = DescribeSwapChain1(swapChainDesc_, SessionSize());
    if (options_.composition)
        return CreateCompositionSwapChain(window, desc);
    if (Failed(kCreateName, MakeSwapChainForHwnd(kCreateName, *factory_.Get(), device_.Get(), window, desc, swapChain_),
               "IDXGIFactory2::CreateSwapChainForHwnd") ||
        !SetColorSpaceOfFormat(kCreateName, *swapChain_.Get(), desc.Format, kColorSpaceCall) ||
        Failed(kCreateName, factory_->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER),
               "IDXGIFactory1::MakeWindowAssociation"))
        return false;
    // The window may go while its swap chain is made, and a present to a window that has gone leaves the device
    // skipping the draws that follow.
    if (!IsWindow(window))
        return Refuse("%s :: HostId = %d, window 0x%p has gone, its swap chain is not presented.", kCreateName,
                      desc_.hostId, window);
    // An empty list presents the whole buffer, which lets later presents name dirty rectangles.
    // The composition path has returned before this, so there the first Present does it.
    return SUCCEEDED(Flip(kCreateName, {}));
}

bool D3D11SeamlessRenderTarget::CreateCompositionSwapChain(HWND window, DXGI_SWAP_CHAIN_DESC1 desc) {
    // Keeps the window without a redirection surface, as its content comes from DirectComposition.
    // The other style bits are preserved.
    if (const LONG style = GetWindowLongA(window, GWL_EXSTYLE); !(style & WS_EX_NOREDIRECTIONBITMAP))
        SetWindowLongA(window, GWL_EXSTYLE, style | WS_EX_NOREDIRECTIONBITMAP);
    desc.AlphaMode = DXGI_ALPHA_MODE_PREMULTIPLIED;
    if (Failed(kCreateName, MakeSwapChainForComposition(kCreateName, *factory_.Get(), device_.Get(), desc, swapChain_),
               "IDXGIFactory2::CreateSwapChainForComposition") ||
        !SetColorSpaceOfFormat(kCreateName, *swapChain_.Get(), desc.Format, kColorSpaceCall))
        return false;
    auto composition = std::make_unique<WindowComposition>();
    if (!composition->Create(kCreateName, *device_.Get(), window, swapChain_.Get()))
        return false;
    // Stored only once it is complete, so a non-null composition_ can be used without further
    // checks. On an earlier return, RecreateSwapChain releases the swap chain already made.
    composition_ = std::move(composition);
    return true;
}

void D3D11SeamlessRenderTarget::InitializeDimShader() {
    constexpr char kName[] = "tev::gfx::D3D11SeamlessRenderTarget::InitializeDimShader";
    // Without the window's own surface, or at 0 percent, the picture is copied undimmed.
    if (!desc_.ownSurface || options_.dimPercentage == 0)
        return;
    ComPtr<ID3D11Texture2D> backBuffer;
    if (!Failed(kName, swapChain_->GetBuffer(0, IID_PPV_ARGS(&backBuffer)), kGetBufferCall)) {
        auto shader = std::make_unique<ShaderLib::DimShader>(backBuffer.Get(), options_.dimPercentage);
        if (shader->Init()) {
            dimShader_ = std::move(shader);
            LogInfo("%s :: Dimming shader initialized successfully for HostId = %d with DimPercentage = %d.", kName,
                    desc_.hostId, options_.dimPercentage);
            return;
        }
    }
    LogError("%s :: Dimming shader initialization failed for HostId = %d.", kName, desc_.hostId);
    // Turns dimming off for good: later calls return at the top and presents go on undimmed.
    options_.dimPercentage = 0;
}

// The user resizes the local window at once; the session's follows later.
HRESULT D3D11SeamlessRenderTarget::HandleResize(bool commitFollows) {
    constexpr char kName[] = "tev::gfx::D3D11SeamlessRenderTarget::HandleResize";
    const RECT window = composition_ ? ScreenRectOf(desc_.window) : RECT{};
    if (IsEmpty(window))
        return S_OK;
    // A session of 800 x 600 in a window of 1000 x 750, for instance, has to be stretched by 1.25.
    // When a frame is about to follow, the commit is left to Present, so the new scale and the new
    // picture appear together.
    const HRESULT result = composition_->Scale(kName, SessionSize(), {Width(window), Height(window)});
    return result == S_OK && !commitFollows ? composition_->Commit(kName) : result;
}

RenderResult D3D11SeamlessRenderTarget::Present(std::span<const RECT> dirtyRects) {
    constexpr char kName[] = "tev::gfx::D3D11SeamlessRenderTarget::Present";
    if (!CanPresent(kName, swapChain_.Get()))
        return RenderResult::ResourceMissing;
    ComPtr<ID3D11Texture2D> backBuffer;
    if (const HRESULT result = swapChain_->GetBuffer(0, IID_PPV_ARGS(&backBuffer)); FAILED(result))
        return HResultToRenderResult(Reported(kName, result, kGetBufferCall));
    const SIZE size = GetTextureSize(*backBuffer.Get());
    // Between a change of the session's size and the matching Resize, the buffers still have the
    // old size, and the frame is turned down.
    if (!HaveSameSize(RectFromSize(size.cx, size.cy), desc_.info->sessionRect))
        return RenderResult::StepFailed;
    const std::optional<CopyRects> view =
        GetSeamlessRects(*desc_.info, GetTextureSize(*source_.texture.Get()), size, desc_.ownSurface);
    if (!view)
        return RenderResult::StepFailed;

    std::vector<RECT> rects = IntersectRects(view->source, dirtyRects);
    // Runs even with nothing dirty, so the picture follows the window while the user drags its
    // edge.
    if (const HRESULT result = HandleResize(!rects.empty()); FAILED(result))
        return HResultToRenderResult(Reported(kName, result, "HandleResize"));
    if (rects.empty()) {
        TRACE_INFO(kName, desc_.hostId);
        return RenderResult::Done;
    }
    CollapseDirtyRectsToBoundingRect(rects, desc_.hostId);

    // If Direct3D 12 writes the source, the copies below wait for its queues, and afterwards its
    // queue waits for the copies. No return may come between the two waits, so a failed flip still
    // reaches the second.
    const bool ordered = IsUsingD3D12(source_.copyEngine);
    if (ordered)
        source_.copyEngine->WaitD3D11ImmediateContextOnD3D12CommandQueues();
    if (options_.lvb)
        options_.lvb->Execute();
    FillBackBuffer(kName, backBuffer.Get(), *view, rects);
    HRESULT result = Flip(kName, rects);
    if (SUCCEEDED(result) && composition_)
        result = composition_->Commit(kName);
    if (ordered)
        source_.copyEngine->WaitD3D12CommandQueueOnD3D11ImmediateContext();
    return HResultToRenderResult(result);
}

// Turns the rectangles into those to present.
void D3D11SeamlessRenderTarget::FillBackBuffer(const char* function, ID3D11Texture2D* backBuffer, const CopyRects& view,
                                               std::vector<RECT>& rects) {
    if (dimShader_) {
        // The shader redraws the whole buffer, so the cleared list makes Flip present all of it.
        if (!dimShader_->Render(source_.texture.Get()))
            LogError("%s :: Dimming shader render failed for HostId = %d.", function, desc_.hostId);
        rects.clear();
    }
    for (RECT& rect : rects) {
        // Moves a rectangle from source to back buffer coordinates: with the view at 100 in the
        // source and 0 in the buffer, a left edge of 120 becomes 20. The difference is taken in 64
        // bits so that it cannot overflow.
        const RECT inBuffer = Moved(rect, int64_t{view.destination.left} - view.source.left,
                                    int64_t{view.destination.top} - view.source.top);
        CopyRect(context_.Get(), backBuffer, TopLeft(inBuffer), source_.texture.Get(), rect);
        // Flip needs buffer coordinates, so the list is rewritten in place.
        rect = inBuffer;
    }
}

HRESULT D3D11SeamlessRenderTarget::Flip(const char* function, std::span<const RECT> rects) {
    const HRESULT result = PresentRects(*swapChain_.Get(), presented_ ? rects : std::span<const RECT>());
    // Once set, it stays set through failed presents; only ReleaseSwapChain clears it.
    presented_ |= SUCCEEDED(result);
    return Reported(function, result, "IDXGISwapChain::Present");
}

bool D3D11SeamlessRenderTarget::Resize() {
    constexpr char kName[] = "tev::gfx::D3D11SeamlessRenderTarget::Resize";
    if (!factory_ || !desc_.info)
        return false;
    // Out of sync is only reported when there is a child window, so child_ and options_.windows
    // are both set in this branch.
    if (!IsWindowSizeInSync()) {
        const RECT& wanted = desc_.info->screenRect;
        options_.windows->ResizeSeamlessWindow(desc_.window, ToWindowSide(Width(wanted)), ToWindowSide(Height(wanted)));
        if (!HaveSameSize(ScreenRectOf(child_->GetHwnd()), desc_.info->sessionRect))
            TRACE_INFO(kName, desc_.hostId, desc_.info->sessionRect);
    }
    // Resizing the buffers keeps the swap chain; a full rebuild is the fallback, also when an
    // earlier failure left none.
    if (!ResizeSwapChain(kName) && !RecreateSwapChain(kName))
        return false;
    // Both ways drop the shader, which was tied to the old back buffer.
    InitializeDimShader();
    desc_.sessionRect = desc_.info->sessionRect;
    return true;
}

bool D3D11SeamlessRenderTarget::ResizeSwapChain(const char* function) {
    if (!swapChain_ || IsEmpty(desc_.info->sessionRect))
        return false;
    // Outstanding GPU work has to finish first, as it may still use the old buffers. An LVB with
    // queued operations runs and waits for them; an idle one only waits on its fence, if it has
    // one.
    if (IsUsingD3D12(source_.copyEngine))
        source_.copyEngine->ExecuteAndWaitAllOperationQueue();
    if (const auto& lvb = options_.lvb; lvb && !lvb->IsIdle())
        lvb->ExecuteAndWaitOperationQueue();
    else if (lvb && lvb->GetFence())
        lvb->GetFence()->WaitExecutionCompletion();
    // ResizeBuffers fails while anything still refers to a back buffer, and the shader was built
    // on one.
    dimShader_.reset();
    DestroyReleasedObjects(*context_.Get());
    return SUCCEEDED(ResizeBuffers(function, *swapChain_.Get(), swapChainDesc_, SessionSize())) &&
           SUCCEEDED(Flip(function, {}));
}

bool D3D11SeamlessRenderTarget::IsWindowSizeInSync() const {
    // Without a child window there is nothing here to bring into line, so this counts as in sync.
    if (!child_ || !desc_.info)
        return true;
    const bool inSync = HaveSameSize(ScreenRectOf(child_->GetHwnd()), desc_.info->screenRect);
    TRACE_INFO("IsWindowSizeInSync", desc_.hostId, inSync);
    return inSync;
}

}  // namespace tev::gfx

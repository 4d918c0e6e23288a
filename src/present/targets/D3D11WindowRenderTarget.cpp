/*
 * Presents the session's picture in a window, copying from a source texture or, in LVB bypass,
 * flipping buffers that already hold it. Init creates the swap chain and registers it with the
 * LVB; Present and Resize check the state and hand over to PresentChanges and ResizeToGeometry,
 * while PresentFrame and ResizeSwapChain do the device work. In bypass, part of the picture lives
 * in the swap chain's buffers alone. EnterBuffers and LeaveBuffers move it in and out, and have to
 * bracket whatever replaces or destroys those buffers.
 */
#include "present/targets/D3D11WindowRenderTarget.h"

#include "core/log/Report.h"
#include "core/util/Edge.h"
#include "gpu/CopyRect.h"
#include "gpu/D3D11Lvb.h"
#include "gpu/copyengine/D3D12CopyEngine.h"
#include "present/targets/DxgiSwapChain.h"

namespace tev::gfx {

D3D11WindowRenderTarget::D3D11WindowRenderTarget(const DXGI_SWAP_CHAIN_DESC& desc, ID3D11Device* device,
                                                 SourceTexture source, std::shared_ptr<D3D11Lvb> lvb, bool bypass)
    : DxgiWindowRenderTarget(desc), device_(device), source_(std::move(source)), lvb_(std::move(lvb)) {
    lvbBypass_ = bypass;
}

D3D11WindowRenderTarget::~D3D11WindowRenderTarget() {
    Terminate();
}

bool D3D11WindowRenderTarget::Init(const std::shared_ptr<IWindow>& window) {
    constexpr char kName[] = "tev::gfx::D3D11WindowRenderTarget::Init";
    // A second call succeeds without looking at the window it was given.
    if (initialised_)
        return true;
    if (!device_ || !source_.texture || !window)
        return false;
    const ComPtr<IDXGIFactory2> factory = GetFactory(kName, *device_.Get());
    device_->GetImmediateContext(context_.ReleaseAndGetAddressOf());
    window_ = window;
    if (!factory || !CreateSwapChain(kName, *factory.Get(), device_.Get()) ||
        !SetColorSpace(kName, "IDXGISwapChain1::As(IDXGIAdapter3)"))
        return false;
    // Registered before EnterBuffers, so the LVB knows this swap chain when the picture is copied
    // into it.
    if (lvb_)
        lvb_->GetSwapChains()->Set(window_->GetSessionRect(), swapChain_.Get());
    EnterBuffers();
    // Set last. After an earlier failure Terminate therefore skips LeaveBuffers, but still
    // releases whatever was made.
    initialised_ = true;
    return true;
}

void D3D11WindowRenderTarget::Terminate() {
    // The exchange makes this run once per successful Init. The picture is saved to the LVB
    // texture and the queue drained while the swap chain, the window and the registration still
    // exist.
    if (std::exchange(initialised_, false) && lvb_) {
        Guarded("Terminate", [&] {
            LeaveBuffers();
            ReportD3DError("Terminate", lvb_->ExecuteAndWaitOperationQueue(), "D3D11Lvb::ExecuteAndWaitOperationQueue");
        });
    }
    if (lvb_)
        lvb_->GetSwapChains()->Remove(swapChain_.Get());
    ReleaseSwapChain();
    // The context is null if Init never got that far or Terminate has already run.
    if (context_)
        DestroyReleasedObjects(*context_.Get());
    context_.Reset();
    device_.Reset();
    window_.reset();
    source_ = {};
    lvb_.reset();
}

// The part of the picture that is in this window's buffers and not in the LVB texture.
RECT D3D11WindowRenderTarget::BypassedRect() const {
    // An empty answer also covers a missing LVB, so callers may use lvb_ freely once the rectangle
    // is not empty.
    if (!lvb_ || !lvb_->IsLvbBypass())
        return {};
    // A window at x 1920 to 3840 over an LVB 3000 wide gives 1920 to 3000.
    return Intersection(window_->GetSessionRect(), RectFromSize(lvb_->GetDesc().Width, lvb_->GetDesc().Height));
}

void D3D11WindowRenderTarget::LeaveBuffers() {
    // The copy must precede the release below, which gives up the buffers it reads.
    if (const RECT rect = BypassedRect(); !IsEmpty(rect))
        lvb_->CopyFromLvb(lvb_->GetTexture(), rect, TopLeft(rect), D3D11Lvb::Option::Execute);
    if (lvb_)
        lvb_->ReleaseSwapChainBuffers();
}

// The reverse of LeaveBuffers: fills the buffers from the texture, so a new or resized swap chain
// does not start without the picture.
void D3D11WindowRenderTarget::EnterBuffers() {
    if (const RECT rect = BypassedRect(); !IsEmpty(rect))
        lvb_->CopyToLvb(lvb_->GetTexture(), rect, TopLeft(rect), D3D11Lvb::Option::Execute);
}

RenderResult D3D11WindowRenderTarget::Present(std::span<const RECT> dirtyRects, const PresentGeometry& geometry) {
    constexpr char kName[] = "tev::gfx::D3D11WindowRenderTarget::Present";
    if (initialised_ && source_.texture)
        return PresentChanges(kName, dirtyRects, geometry);
    LogError(
        "%s :: one of the resource is null. Window = %p, D3D11Device = %p, D3D11DeviceContext = %p, "
        "RenderTarget = %p",
        kName, window_.get(), device_.Get(), context_.Get(), swapChain_.Get());
    return RenderResult::ResourceMissing;
}

// Each step runs only if the ones before it succeeded: wait for Direct3D 12, execute the LVB's
// pending work, copy, flip.
RenderResult D3D11WindowRenderTarget::PresentFrame(const char* function, const Frame& frame) {
    const bool ordered = IsUsingD3D12(source_.copyEngine);
    HRESULT result = S_OK;
    if (ordered) {
        result = Reported(function, source_.copyEngine->WaitD3D11ImmediateContextOnD3D12CommandQueues(),
                          "D3D12CopyEngine::WaitD3D11ImmediateContextOnD3D12CommandQueues");
    }
    if (SUCCEEDED(result) && lvb_)
        result = Reported(function, lvb_->Execute(), "D3D11Lvb::Execute");
    // In bypass the LVB has already drawn into the buffers, so there is nothing to copy.
    if (SUCCEEDED(result) && !lvbBypass_)
        result = FillBackBuffer(function, frame);
    if (FAILED(result))
        return HResultToRenderResult(result);

    // The copies read the source whether or not they come to be shown.
    const RenderResult flipped = Flip(function, frame);
    if (ordered) {
        result = Reported(function, source_.copyEngine->WaitD3D12CommandQueueOnD3D11ImmediateContext(),
                          "D3D12CopyEngine::WaitD3D12CommandQueueOnD3D11ImmediateContext");
    }
    // A failed flip outranks a failed wait in the answer.
    return flipped != RenderResult::Done ? flipped : HResultToRenderResult(result);
}

HRESULT D3D11WindowRenderTarget::FillBackBuffer(const char* function, const Frame& frame) {
    // Fetched for each frame and let go on return, so no reference is left to make ResizeBuffers
    // fail.
    ComPtr<ID3D11Texture2D> backBuffer;
    if (const HRESULT result = swapChain_->GetBuffer(0, IID_PPV_ARGS(&backBuffer)); FAILED(result))
        return Reported(function, result, "GetBuffer");
    // `rect` is the area in the source and `at` its top left corner in the back buffer.
    for (const auto& [rect, at] : frame.copies)
        CopyRect(context_.Get(), backBuffer.Get(), {at.x, at.y}, source_.texture.Get(), rect);
    return S_OK;
}

bool D3D11WindowRenderTarget::Resize(const PresentGeometry& geometry) {
    constexpr char kName[] = "tev::gfx::D3D11WindowRenderTarget::Resize";
    if (initialised_ && source_.texture)
        return ResizeToGeometry(kName, geometry);
    return Refuse(
        "%s :: one of the resource is not available. Window = %p, D3D11Device = %p, D3D11DeviceContext = %p, "
        "RenderTarget = %p",
        kName, window_.get(), device_.Get(), context_.Get(), swapChain_.Get());
}

bool D3D11WindowRenderTarget::ResizeSwapChain(const char* function, SIZE size) {
    // Saves the bypassed picture and releases the LVB's hold on the buffers, without which they
    // could not be resized.
    LeaveBuffers();
    DestroyReleasedObjects(*context_.Get());
    const HRESULT result = ResizeBuffers(function, *swapChain_.Get(), desc_, size);
    // Runs after a failed resize too, as the buffers were emptied into the texture either way.
    EnterBuffers();
    return SUCCEEDED(result);
}

}  // namespace tev::gfx

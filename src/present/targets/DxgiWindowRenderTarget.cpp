/*
 * Works out which part of the LVB a window shows and turns each frame into copies and dirty
 * rectangles for a derived class to carry out. PresentChanges and ResizeToGeometry both end in
 * Show, which calls the derived PresentFrame, and that in turn calls Flip. shown_ links the
 * frames: while it equals the part to be shown, the dirty rectangles suffice, and otherwise the
 * whole window is drawn. Whatever replaces the buffers or may spoil their picture therefore has to
 * reset it.
 */
#include "present/targets/DxgiWindowRenderTarget.h"

#include "core/RectReports.h"
#include "core/host/VornMode.h"
#include "core/log/Report.h"
#include "present/targets/DxgiSwapChain.h"

namespace tev::gfx {

bool DxgiWindowRenderTarget::CreateSwapChain(const char* function, IDXGIFactory2& factory, IUnknown* device) {
    const RECT session = window_->GetSessionRect();
    const DXGI_SWAP_CHAIN_DESC1 desc = DescribeSwapChain1(desc_, {Width(session), Height(session)});
    const auto create = [&] {
        // The old swap chain goes first, also before the second attempt, as a window takes only
        // one flip-model swap chain at a time.
        ReleaseSwapChain();
        return MakeSwapChainForHwnd(function, factory, device, window_->GetHwnd(), desc, swapChain_);
    };
    HRESULT result = create();
    if (result == E_ACCESSDENIED) {
        LogInfo("%s : CreateSwapChainForHwnd failed with E_ACCESSDENIED. Recreate window and retry swapchain creation",
                "Init");
        // There is one retry only. create() reads the window's handle anew, since recreating may
        // change it; if the window cannot be recreated, the first error stands.
        if (window_->Recreate())
            result = create();
    }
    if (Failed(function, result, "IDXGIFactory1::CreateSwapChainForHwnd"))
        return false;
    // DXGI chooses for a side of 0.
    bufferSize_ = GetBufferSize(*swapChain_.Get());
    return bufferSize_.cx > 0;
}

bool DxgiWindowRenderTarget::SetColorSpace(const char* function, const char* call) {
    return SetColorSpaceOfFormat(function, *swapChain_.Get(), desc_.BufferDesc.Format, call);
}

void DxgiWindowRenderTarget::ReleaseSwapChain() {
    swapChain_.Reset();
    shown_.reset();
    resizeDue_ = false;
}

RenderResult DxgiWindowRenderTarget::PresentChanges(const char* function, std::span<const RECT> dirtyRects,
                                                    const PresentGeometry& geometry) {
    // The result is not checked: if the buffers still cannot change, the frame goes out at the old
    // size and the next one tries again.
    if (resizeDue_)
        SetBufferSize(function, ChooseSize(geometry));
    return Show(function, dirtyRects, geometry, "IDXGISwapChain1::Present");
}

RenderResult DxgiWindowRenderTarget::Show(const char* function, std::span<const RECT> dirtyRects,
                                          const PresentGeometry& geometry, const char* presentCall) {
    const RECT session = window_->GetSessionRect();
    // Summed in 64 bits, so that the offset cannot overflow. With the session at (100, 50), a view
    // offset of (20, 0) and buffers of 800 x 600, the window covers {120, 50, 920, 650} of the
    // LVB.
    const int64_t left = int64_t{session.left} + geometry.viewOffset.x;
    const int64_t top = int64_t{session.top} + geometry.viewOffset.y;
    const RECT bound = RectFromPositionSize(left, top, bufferSize_.cx, bufferSize_.cy);
    const RECT visible = Intersection(bound, RectFromSize(geometry.lvbWidth, geometry.lvbHeight));
    // Also true while shown_ is empty. The caller's rectangles then do not matter, and everything
    // visible is copied.
    const bool whole = shown_ != bound;

    std::vector<RECT> changed = IntersectRects(visible, whole ? std::span(&visible, 1) : dirtyRects);
    // A window that has moved off the LVB has nothing to copy but is still presented, so only an
    // unmoved one may stop here.
    if (changed.empty() && !whole)
        return RenderResult::Done;
    CollapseDirtyRectsToBoundingRect(changed, 0);

    Frame frame;
    frame.presentCall = presentCall;
    for (const RECT& rect : changed) {
        // From LVB to buffer coordinates: in the example above, {200, 100, 300, 150} becomes {80,
        // 50, 180, 100}.
        const RECT inBuffer = Moved(rect, -left, -top);
        frame.copies.push_back({rect, {inBuffer.left, inBuffer.top}});
        frame.dirtyRects.push_back(inBuffer);
    }
    // Includes the margins beyond the LVB, which no copy reaches.
    if (whole)
        frame.dirtyRects = {RectFromSize(bufferSize_.cx, bufferSize_.cy)};

    // The caller forgets this frame's rectangles even if it fails, so the next one then makes up for it.
    shown_.reset();
    const RenderResult result = PresentFrame(function, frame);
    if (result == RenderResult::Done)
        shown_ = bound;
    return result;
}

RenderResult DxgiWindowRenderTarget::Flip(const char* function, const Frame& frame) {
    const HRESULT result = PresentRects(*swapChain_.Get(), frame.dirtyRects);
    if (result == DXGI_ERROR_DEVICE_REMOVED)
        LogError("%s ::  d3d11 driver error - device removed.", function);
    return HResultToRenderResult(Reported(function, result, frame.presentCall));
}

// In scaling mode the buffers keep the LVB's size, and DXGI stretches them.
SIZE DxgiWindowRenderTarget::ChooseSize(const PresentGeometry& geometry) const {
    const VornMode mode = RendererVornMode();
    // Scrolling wins over scaling here, but not over seamless mode, where the buffers hold the
    // whole LVB.
    if (mode.scrolling && !mode.seamless)
        return {Saturate(geometry.viewWidth), Saturate(geometry.viewHeight)};
    if (mode.seamless || mode.scaling)
        return {Saturate(geometry.lvbWidth), Saturate(geometry.lvbHeight)};
    const RECT session = window_->GetSessionRect();
    return {Width(session), Height(session)};
}

bool DxgiWindowRenderTarget::SetBufferSize(const char* function, SIZE size) {
    shown_.reset();
    // An empty size never reaches ResizeSwapChain, but counts as due just as a failed resize does.
    // bufferSize_ changes only on success, so it keeps describing the last size that was applied.
    resizeDue_ = size.cx <= 0 || size.cy <= 0 || !ResizeSwapChain(function, size);
    if (!resizeDue_)
        bufferSize_ = size;
    return !resizeDue_;
}

bool DxgiWindowRenderTarget::ResizeToGeometry(const char* function, const PresentGeometry& geometry) {
    const SIZE size = ChooseSize(geometry);
    if (size.cx == bufferSize_.cx && size.cy == bufferSize_.cy && !resizeDue_)
        return true;
    // Fails before the window or the buffers are touched, and leaves resizeDue_ as it was.
    if (size.cx <= 0 || size.cy <= 0)
        return false;

    const VornMode mode = RendererVornMode();
    if (mode.UsesSingleWindow()) {
        // The window goes before the buffers: if it refuses, they keep their size and their
        // picture.
        if (!window_->Resize(size.cx, size.cy))
            return Refuse("%s :: IWindow::Resize failed", function);
    } else if (!mode.seamless) {
        LogInfo("%s :: Not in scaling and scrolling mode - resize swapchain to match session size. applying [%d, %d]",
                function, size.cx, size.cy);
    }

    // SetBufferSize has emptied shown_, so Show draws the whole window although it gets no
    // rectangles, and the new buffers have a picture at once. If that fails, shown_ stays empty
    // and the next frame draws everything again.
    if (!SetBufferSize(function, size) || Show(function, {}, geometry, "IDXGISwapChain::Present") != RenderResult::Done)
        return false;
    LogInfo("%s :: swap chain size :: Width = %d, Height = %d. \n", function, size.cx, size.cy);
    return true;
}

}  // namespace tev::gfx

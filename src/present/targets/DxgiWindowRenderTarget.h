#pragma once

#include <optional>
#include <vector>

#include "core/Rect.h"
#include "gpu/copyengine/CopyRegion.h"
#include "present/targets/WindowRenderTarget.h"

namespace tev::gfx {

// A window's flip-model swap chain, whichever interface fills it. The window shows the part of the LVB that starts at
// its session rectangle, moved by the view offset, and is as large as the buffers.
class DxgiWindowRenderTarget : public WindowRenderTarget {
public:
    IDXGISwapChain1* GetSwapChain() const final { return swapChain_.Get(); }
    void SkipFrame() final { shown_.reset(); }

protected:
    struct Frame {
        std::vector<CopyRegion> copies;  // from inside the LVB into the back buffer
        std::vector<RECT> dirtyRects;    // in the back buffer
        const char* presentCall = "";    // for the report of a failure
    };

    explicit DxgiWindowRenderTarget(const DXGI_SWAP_CHAIN_DESC& desc) : desc_(desc) {}

    // For `window_`, on a Direct3D 11 device or a Direct3D 12 queue.
    bool CreateSwapChain(const char* function, IDXGIFactory2& factory, IUnknown* device);
    // HDR10 for a 10-bit picture. `call` is for the report of a failure.
    bool SetColorSpace(const char* function, const char* call);
    void ReleaseSwapChain();
    // What Present and Resize do once they know that there is a swap chain.
    RenderResult PresentChanges(const char* function, std::span<const RECT> dirtyRects,
                                const PresentGeometry& geometry);
    bool ResizeToGeometry(const char* function, const PresentGeometry& geometry);

    // Fills the back buffer and calls Flip, with all the ordering that those two need.
    virtual RenderResult PresentFrame(const char* function, const Frame& frame) = 0;
    // Lets go of the buffers, and calls ResizeBuffers.
    virtual bool ResizeSwapChain(const char* function, SIZE size) = 0;
    RenderResult Flip(const char* function, const Frame& frame);

    DXGI_SWAP_CHAIN_DESC desc_;
    ComPtr<IDXGISwapChain1> swapChain_;

private:
    RenderResult Show(const char* function, std::span<const RECT> dirtyRects, const PresentGeometry& geometry,
                      const char* presentCall);
    bool SetBufferSize(const char* function, SIZE size);
    SIZE ChooseSize(const PresentGeometry& geometry) const;

    // What the window shows of the LVB. Nothing while it is not known to show a whole picture.
    std::optional<RECT> shown_;
    SIZE bufferSize_ = {};
    bool resizeDue_ = false;  // the buffers could not follow the window, and nobody asks twice for one size
};

}  // namespace tev::gfx

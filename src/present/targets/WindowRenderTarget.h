#pragma once

#include <d3d11.h>
#include <dxgi1_2.h>

#include <memory>
#include <span>

#include "core/IWindows.h"
#include "core/Rect.h"
#include "core/util/Handles.h"

namespace CopyEngine {
class D3D12CopyEngine;
}

namespace tev::gfx {

struct PresentGeometry {
    uint32_t lvbWidth = 0;
    uint32_t lvbHeight = 0;
    _QWPoint viewOffset = {};  // the view serves scrolling mode
    uint32_t viewWidth = 0;
    uint32_t viewHeight = 0;
    uint32_t windowWidth = 0;  // the window serves scaling mode
    uint32_t windowHeight = 0;

    RECT View() const { return RectFromPositionSize(viewOffset.x, viewOffset.y, viewWidth, viewHeight); }
};

struct SourceTexture {
    ComPtr<ID3D11Texture2D> texture;
    std::shared_ptr<CopyEngine::D3D12CopyEngine> copyEngine;  // the one that writes the texture, if any
};

// Shows the session picture in one render window. Used under the renderer lock.
class WindowRenderTarget {
public:
    virtual ~WindowRenderTarget() = default;
    virtual bool Init(const std::shared_ptr<IWindow>& window) = 0;
    virtual bool Resize(const PresentGeometry& geometry) = 0;
    virtual void Terminate() = 0;
    virtual void SetSourceTexture(const SourceTexture& /*source*/) {}
    virtual IDXGISwapChain1* GetSwapChain() const { return nullptr; }
    // The rectangles are in LVB coordinates.
    virtual RenderResult Present(std::span<const RECT> dirtyRects, const PresentGeometry& geometry) = 0;
    // In place of Present, for a frame whose rectangles it will never be given.
    virtual void SkipFrame() { missedFrame_ = true; }

    const std::shared_ptr<IWindow>& GetWindow() const { return window_; }
    // A window that has gone takes no present: the platform may accept one, and fail inside.
    bool HasLiveWindow() const { return window_ && IsWindow(window_->GetHwnd()); }
    // In bypass the picture is drawn straight into the back buffer, and Present copies nothing.
    void SetLvbBypass(bool on) { lvbBypass_ = on; }

protected:
    // What a present is to show of `whole`, the window's part of the picture: after a frame that the window missed,
    // all of it, since the caller has forgotten the rectangles of that frame.
    std::span<const RECT> ChangesToShow(std::span<const RECT> dirtyRects, const RECT& whole) const {
        return missedFrame_ ? std::span(&whole, 1) : dirtyRects;
    }
    // Takes note of whether the window missed this frame.
    RenderResult Presented(RenderResult result) {
        missedFrame_ = result != RenderResult::Done;
        return result;
    }

    std::shared_ptr<IWindow> window_;
    bool lvbBypass_ = false;

private:
    bool missedFrame_ = false;
};

}  // namespace tev::gfx

#pragma once

#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "core/config/GfxRenderContext.h"
#include "present/targets/SeamlessRenderTarget.h"
#include "present/targets/WindowRenderTarget.h"
#include "video/Decoder.h"
#include "vistrel/GfxRenderer.h"

namespace tev::gfx {

// By id. Not owning, and only ever holds surfaces made by this DLL.
using SurfaceMap = std::map<uint32_t, GfxSurface*>;

// Shows the session picture, the LVB: collects what changed, draws the overlays, and presents into the render windows
// or the seamless windows. Every call comes under the renderer lock.
//
// The targets use a device's objects, so each device's destructor calls its Terminate, which starts with this one's.
class PresentDevice : public LvbBypassOwner {
public:
    virtual ~PresentDevice() = default;

    // A device's own Init starts with ReadSettings and ends with this one, which makes the window targets.
    virtual bool Init(const std::shared_ptr<GfxRenderContext>& context);
    virtual void Terminate();
    // The new set is already in the context; null only releases the window targets.
    virtual bool SetIWindows(IWindows* windows);
    virtual bool AddVisualizationRect(const VisualizationRect* outline) = 0;
    // Brings what GDI has drawn on the host's device context into the LVB.
    virtual bool UpdateLvbFromHDC() = 0;
    virtual void CopyLvbToWindows(const RECT& /*rect*/) {}
    virtual void CopyWindowsToLvb(const RECT& /*rect*/) {}
    virtual void DisableLVBBypass();
    // Succeeds only in bypass, and only over a window target that has a swap chain.
    bool AddLVBBypassDecoder(Decoder* decoder);
    void RemoveLVBBypassDecoder(Decoder* decoder) override;
    bool IsLVBBypassEnabled() const { return lvbBypass_; }
    virtual bool CaptureWindow(const _QWPoint& /*origin*/, CaptureSize& /*size*/, uint8_t* /*destination*/) {
        return false;
    }

    // The instrumentation panel's lines, top to bottom; none when the host keeps no statistics.
    static std::vector<std::string> BuildInstrumentationText(GfxRenderContext& context);

    RenderResult Present(bool keepDirtyRects);
    // The largest size that its textures, and so its back buffers, can have. The GDI device has neither: its
    // targets draw into the windows themselves.
    virtual PixelSize LargestTextureSize() const { return kLargestWindow; }
    // The largest window that its targets can scale the picture into. A target that stretches a buffer of the
    // picture's size takes any window; one that scales into a back buffer of the window's size takes no larger texture.
    virtual PixelSize LargestScaledWindowSize() const { return kLargestWindow; }
    bool Resize(uint32_t width, uint32_t height);
    // After a change of mode, so that the next Resize takes effect whatever its size.
    void ForgetSizes();
    void SetViewOffset(_QWPoint offset);
    // In bypass a rectangle keeps its exact edges unless `growToEven` is set.
    void AddDirtyRect(const RECT& rect, bool growToEven);
    void SetSurfaces(const SurfaceMap* surfaces) { surfaces_ = surfaces; }
    // While set, a seamless window is shown only from a surface that is bound to it.
    void SetOwnSurfaces(bool bound) { ownSurfaces_ = bound; }
    void RemoveSurface(HWND window);
    // The bypass decoders let go of the swap chains first, and stay registered.
    void ReleaseWindowRenderTargets();
    void ReleaseSeamlessRenderTargets();

protected:
    // Whether the targets show a copy of the LVB with the overlays on it.
    virtual bool IsOverlayRequired() const { return overlayWanted_ && overlayEnabled_; }
    virtual bool BeginOverlay() = 0;
    virtual bool EndOverlay() = 0;
    virtual bool DrawInstrumentation() = 0;
    virtual bool DrawVisualization() = 0;
    virtual bool DrawDimEffect() = 0;
    virtual void ClearVisualizationRects() = 0;
    virtual void ReleaseOverlayResources() {}
    // A target that is resized shows the LVB at once, and the renderer has not been flushed for that.
    virtual void AwaitLvbDrawing() {}
    virtual bool ShouldReleaseWindowRenderTargetsOnDimChange() const { return true; }
    virtual RenderResult DrawSeamlessRenderTarget(SeamlessRenderTarget& target);
    // Null on failure, logged by LogSeamlessRenderTargetFailure. The caller initialises the target. `surface` is the
    // one bound to the window, if any.
    virtual std::unique_ptr<SeamlessRenderTarget> CreateSeamlessRenderTarget(const VornWindowInfo& info,
                                                                             GfxSurface* surface) = 0;
    // The device's own line for a window that gets no seamless target, or no new size for the one it has.
    virtual void LogSeamlessRenderTargetFailure(const VornWindowInfo& info) const = 0;
    // Whether the seamless target that it makes for a window with `surface` bound to it presents through buffers of
    // the window's size, which are textures. A target that draws by GDI into the window itself has none.
    virtual bool HasSeamlessBackBuffers(const GfxSurface* surface) const;
    virtual std::unique_ptr<WindowRenderTarget> CreateWindowRenderTarget(const std::shared_ptr<IWindow>& window) = 0;

    // What `make` gives, or an empty result when memory runs out on the way: one window that cannot get a target
    // must not end the frame of the others. Any other exception goes on to the caller.
    template <class Make>
    static auto Allocated(Make make) -> decltype(make()) {
        try {
            return make();
        } catch (const std::bad_alloc&) {
            return {};
        }
    }

    // Keeps the context and takes the window, the sizes and the overlay switches from it. False without one.
    bool ReadSettings(const std::shared_ptr<GfxRenderContext>& context);
    RECT LvbRect() const { return RectFromSize(geometry_.lvbWidth, geometry_.lvbHeight); }
    GfxSurface* FindSurface(const VornWindowInfo& info) const;
    std::vector<RECT> BypassDecoderRects() const;
    // Has the frame after this one present every seamless window in full.
    void MarkSeamlessUnstable() { seamlessStable_ = false; }

    std::shared_ptr<GfxRenderContext> context_;
    HWND mainWindow_ = nullptr;
    PresentGeometry geometry_;
    std::vector<std::unique_ptr<WindowRenderTarget>> windowTargets_;
    std::vector<RECT> dirtyRects_;  // inside the LVB; the whole of it on the frame on which dim changes
    bool frameIncomplete_ = false;  // some drawing did not reach the windows, which the next Present reports
    RECT panelRect_ = {};
    bool overlayWanted_ = false;   // there is an overlay to draw
    bool overlayEnabled_ = false;  // it may be drawn on a copy of the LVB
    bool dimmed_ = false;          // forces both of the above on
    uint16_t dimPercentage_ = 0;   // at most 100
    bool lvbBypass_ = false;

private:
    void ReadOverlaySwitches();
    void FollowDimSettings();
    void OnDimChange();
    void SetTargetsBypass(bool on);
    bool DrawOverlays();
    bool DrawOverlayContent();

    bool StoreSize(uint32_t width, uint32_t height);
    bool CreateWindowRenderTargets();
    void RestoreTargetSize();
    RenderResult RenderWindows();
    RenderResult PresentWindowRenderTarget(WindowRenderTarget& target);
    WindowRenderTarget* FindWindowRenderTarget(const RECT& rect) const;
    bool AttachToSwapChain(Decoder& decoder) const;
    void AttachBypassDecoders();
    // A scrolled window holds only a part of the picture, and seamless mode shows no render window at all.
    void EndBypassUnlessWindowsHoldPicture();
    void ForgetBypassDecoders();

    RenderResult RenderSeamlessWindows();
    // A window whose present runs out of memory is skipped for the frame, which then counts as incomplete.
    RenderResult RenderSeamlessWindow(const VornWindowInfo& info);
    RenderResult PresentSeamlessRenderTarget(SeamlessRenderTarget& target);
    SeamlessRenderTarget* GetSeamlessRenderTarget(const VornWindowInfo& info);
    // Whether a seamless target can show the window at its size, checked before one is made for it and before it is
    // resized; a refusal is logged with the device's own line. Such back buffers as no texture can have are never asked
    // for: the platform may take them with success and then be unable to make them.
    bool SeamlessSizeFitsLogged(const VornWindowInfo& info) const;
    // Takes note of the window's new place.
    static bool IsSeamlessResizeNeeded(SeamlessRenderTarget& target);
    RenderResult ResizeSeamlessRenderTarget(SeamlessRenderTarget& target);
    void RemoveStaleSeamlessRenderTargets(const VornWindowInfo* first);
    void ReleaseSeamlessTargetsOfGoneWindows();

    std::vector<std::unique_ptr<SeamlessRenderTarget>> seamlessTargets_;
    const SurfaceMap* surfaces_ = nullptr;
    std::vector<Decoder*> bypassDecoders_;
    bool seamlessStable_ = true;
    bool seamlessPartialPresent_ = true;
    bool ownSurfaces_ = false;
};

}  // namespace tev::gfx

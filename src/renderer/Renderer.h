#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "core/config/GfxRenderContext.h"
#include "core/host/VornMode.h"
#include "core/util/Edge.h"
#include "core/util/LiveObject.h"
#include "core/util/Locks.h"
#include "present/devices/PresentDevice.h"
#include "vistrel/GfxRenderer.h"

namespace tev::gfx {

// One per renderer, shared by its surfaces and bitmaps. Taken after the session lock and after a decoder's lock, and
// before the Vorn lock.
using RendererLock = RecursiveMutex;

// What the three renderers share. Each one's destructor calls its Uninitialize.
class Renderer : public GfxRenderer, public LiveObject<Renderer> {
public:
    void* Destroy(unsigned flags) final { return DestroyObject(this, flags); }
    void Release() final { delete this; }
    // Takes a copy of the context. Refused while the renderer has the present device that the derived one makes.
    bool Initialize(GfxContext* context) override;
    bool Uninitialize() override;
    // Hands the update region to the present device, or flushes the surface's text. The renderers present.
    RenderResult Flush(bool full, const UpdateRegionHolder* update, GfxSurface* surface) override;
    void DestroySurface(GfxSurface* surface) final;
    void AddDirtyRects(GfxSurface* surface, const _QWDrawHint* hint, const _QWPoint* offset, const _QWRect* rects,
                       uint8_t count) override;
    void UpdateDecoderContexts(_Codec codec, bool software, int8_t change) final;
    GfxContext* GetGfxContext() final { return context_.get(); }
    GfxStatistics* GetStatistics() final { return context_ ? context_->GetStatistics() : nullptr; }
    bool CaptureWindow(const _QWPoint* origin, CaptureSize* size, uint8_t* destination) final;

    virtual void UpdateVornMode(VornMode mode);
    virtual void SetSeamlessWindowList(VornWindowInfo* const* /*listHead*/) {}
    virtual void SetViewSize(uint32_t width, uint32_t height);
    virtual void SetViewOffset(int32_t x, int32_t y);
    virtual void SetMainWindowSize(uint32_t width, uint32_t height);
    virtual bool SetIWindows(IWindows* windows);
    virtual bool AddVisualizationRect(const VisualizationRect* outline);

    virtual ~Renderer();

    // The renderer factory, under the session lock: the best renderer that the context allows and that initialises,
    // or null. At most one renderer exists at a time, since one that fails is destroyed before the next is made.
    static unique_gfx<Renderer> CreateRenderer(GfxRenderContext& context);
    // Falls back from Direct3D 11 to Direct3D 9 to GDI, and last to GDI with the context's hybrid setting switched off.
    static unique_gfx<Renderer> CreateRendererOfType(RendererType type, GfxRenderContext& context);

    // Not yet initialised. Null for any codec but the default one.
    static unique_gfx<Decoder> CreateSwDecoder(_Codec codec, const DecoderOutputFormat& format);

    // The exports' steps, under the session lock. Without a renderer they only keep the module-wide state.
    static void ResetModuleState();
    static void SetVornMode(Renderer* renderer, VornMode mode);
    static void VornRegisterSeamless(Renderer* renderer, VornWindowInfo* const* listHead);
    static void ApplyViewOffset(Renderer* renderer, _QWPoint offset);
    static void ApplyViewSize(Renderer* renderer, PixelSize size);
    static void ApplyMainWindowSize(Renderer* renderer, PixelSize size);

    RendererLock& GetLock() { return lock_; }
    // Under the lock. Null before Initialize and after Uninitialize.
    PresentDevice* GetPresentDevice() const { return presentDevice_.get(); }

    // The body of an operation that the host calls: under the lock, and with no exception let out.
    template <class Result, class Work>
    Result Locked(const char* name, Result failure, Work&& work) noexcept {
        return Guarded(name, failure, [&]() -> Result {
            const std::lock_guard lock(lock_);
            return work();
        });
    }

    template <class Work>
    void Locked(const char* name, Work&& work) noexcept {
        Guarded(name, [&] {
            const std::lock_guard lock(lock_);
            work();
        });
    }

protected:
    Renderer() : LiveObject(this) {}

    // All of these are called under the lock.
    bool HasPendingDirtyRects() const;
    // Whether seamless windows show surfaces of their own, which are presented as they are, instead of the LVB. One may
    // stay bound after the mode ends.
    bool HasActiveVideoSurface() const;
    // The largest width and height of the surfaces, the primary one counted at its largest monitor if asked.
    PixelSize CollectSurfaces(bool primaryAtMonitorSize) const;
    // Each sizes the present device for its mode, scaling or scrolling: as given, or else as the host reports.
    bool UpdateWindowSize(std::optional<PixelSize> size = {});
    bool UpdateViewSize(std::optional<PixelSize> size = {});
    // The one of those two that the mode calls for, from the host; true in any other mode.
    bool UpdateSizeForMode();
    // Publishes the renderer's type and decoder counts in the registry.
    void SaveConfiguration() const;

    RendererLock lock_;
    std::shared_ptr<GfxRenderContext> context_;
    SurfaceMap surfaces_;
    std::unique_ptr<PresentDevice> presentDevice_;
    _Colorspace colorMode_ = ColorspaceRgb24;

private:
    struct SizedMode;
    static const SizedMode kScrolling;
    static const SizedMode kScaling;

    // Whether an off-screen surface is bound to a seamless window.
    bool HasBoundSurface() const;
    RenderResult FlushText(GfxSurface* surface) const;
    RenderResult FlushRegion(const UpdateRegionHolder* update, GfxSurface* surface);
    RenderResult FlushBoundSurface(const RECT& box, GfxSurface* surface);
    void AddFlushRectOnPresentDevice(const RECT& rect, bool growToEven);
    void RunVisualization(const _QWDrawHint& hint, const _QWPoint* offset, const _QWRect* rects, uint8_t count);
    // Whether the render window and the present device can have a view's or a main window's size; a refusal is logged
    // under `name`. Without a renderer, or before it has a present device, only the window's limits count.
    static bool CanHaveSize(Renderer* renderer, const char* name, PixelSize size);
    PixelSize LargestSize() const;
    // Both of the host's sizes take the same steps: the render window first, then the present device.
    void ApplySize(PixelSize size, void (Renderer::*set)(uint32_t width, uint32_t height));
    void ResizeWindow(PixelSize size);
    void SetSize(const SizedMode& mode, PixelSize size);
    bool UpdateSize(const SizedMode& mode, std::optional<PixelSize> size);

    _QWPoint viewOffset_ = {};
    PixelSize viewSize_;
    PixelSize mainWindowSize_;
    _Codec codec_ = CodecDefault;
    int32_t hardwareContexts_ = 0;
    int32_t softwareContexts_ = 0;
};

// The plug-in's way back in.
bool GfxAddVisualization(void* renderer, const VisualizationRect* outline);

}  // namespace tev::gfx

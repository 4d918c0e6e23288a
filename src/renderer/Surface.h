#pragma once

#include <vector>

#include "core/Rect.h"
#include "core/util/LiveObject.h"
#include "renderer/Renderer.h"
#include "vistrel/GfxSurface.h"

namespace tev::gfx {

// What the surfaces of all renderers share: identity, dirty rectangles and the seamless window that they are bound to.
// For a surface that the host passes, dynamic_cast only what Surface::FromHost gives.
class Surface : public GfxSurface, public LiveObject<Surface> {
public:
    // Leaves the renderer's surface map and runs the destructor, both under the renderer lock; once the renderer is
    // gone, only runs the destructor.
    void* Destroy(unsigned flags) final;
    void Release() final { Destroy(kDestroyAndFree); }
    uint32_t GetSurfaceId() const final { return id_; }
    uint32_t GetWidth() const final { return width_; }
    uint32_t GetHeight() const final { return height_; }
    SurfaceData* GetSurfaceData(SurfaceData* result) const final { return &(*result = data_); }
    void SetSurfaceData(SurfaceData data) final { data_ = data; }
    void AddDirtyRect(const _QWRect* rect) final;
    void SetTargetHandle(bool clear, HWND window) final;
    HWND GetTargetHandle() const final { return targetHandle_; }
    const std::vector<_QWRect>& GetDirtyRects() const final { return dirtyRects_; }

    virtual ~Surface() = default;

    Renderer& GetRenderer() const { return renderer_; }
    bool IsPrimary() const { return id_ == kPrimarySurfaceId; }
    RECT Bounds() const { return RectFromSize(width_, height_); }
    // For the surface's bitmaps, under the renderer lock.
    std::vector<RECT>& DirtyRects() { return dirtyRects_; }

protected:
    explicit Surface(Renderer& renderer) : LiveObject(this), renderer_(renderer) {}

    // The body of a teardown: under the renderer lock, or once the renderer is gone with no lock at all, since nothing
    // else reaches the surface then and the renderer's memory may already be the host's again.
    template <class Work>
    void LockedTeardown(const char* name, Work&& work) noexcept {
        if (Renderer::FromHost(&renderer_))
            renderer_.Locked(name, std::forward<Work>(work));
        else
            Guarded(name, std::forward<Work>(work));
    }

    // Ends a drawing command: appends the rectangle, and reports it when it was drawn on the primary surface.
    // Returns `drawn`.
    bool RecordDrawing(bool drawn, const RECT& rect, const _QWDrawHint* hint);

    Renderer& renderer_;
    uint32_t id_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    SurfaceData data_ = {};
    HWND targetHandle_ = nullptr;
    std::vector<RECT> dirtyRects_;
};

}  // namespace tev::gfx

#include "renderer/Surface.h"

#include <utility>

namespace tev::gfx {

void* Surface::Destroy(unsigned flags) {
    constexpr char kName[] = "tev::gfx::Surface::Destroy";
    Renderer& renderer = renderer_;
    if (!Renderer::FromHost(&renderer)) {
        LogError("%s :: the renderer that made the surface is gone.", kName);
        return Guarded(kName, static_cast<void*>(this), [&] { return DestroyObject(this, flags); });
    }
    return renderer.Locked(kName, static_cast<void*>(this), [&] {
        renderer.DestroySurface(this);
        return DestroyObject(this, flags);
    });
}

void Surface::AddDirtyRect(const _QWRect* rect) {
    if (rect)
        renderer_.Locked("tev::gfx::Surface::AddDirtyRect", [&] { dirtyRects_.push_back(*rect); });
}

void Surface::SetTargetHandle(bool clear, HWND window) {
    renderer_.Locked("tev::gfx::Surface::SetTargetHandle", [&] {
        const HWND before = std::exchange(targetHandle_, clear ? nullptr : window);
        PresentDevice* device = renderer_.GetPresentDevice();
        if (!device)
            return;
        // Both windows get new targets, made for the picture that they are to show from now on.
        device->RemoveSurface(before);
        device->RemoveSurface(targetHandle_);
        if (!clear)
            device->SetOwnSurfaces(true);
    });
}

bool Surface::RecordDrawing(bool drawn, const RECT& rect, const _QWDrawHint* hint) {
    if (drawn && IsPrimary())
        renderer_.AddDirtyRects(this, hint, nullptr, &rect, 1);
    dirtyRects_.push_back(rect);
    return drawn;
}

}  // namespace tev::gfx

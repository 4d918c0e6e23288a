/*
 * Checks what a seamless target needs before it presents, and works out which pixels of a window
 * to copy. The source and destination rectangles start at one size and are clipped in step, so the
 * copy never scales.
 */
#include "present/targets/SeamlessRenderTarget.h"

#include "core/log/Log.h"
#include "core/log/Trace.h"

namespace tev::gfx {

bool SeamlessRenderTarget::CanPresent(const char* function, const void* swapChain) const {
    return (swapChain && desc_.window && desc_.info) ||
           Refuse(
               "%s :: one of the required resource is null on seamless render target. RenderTarget = %p, Wnd = %p, "
               "WinInfo = %p.",
               function, swapChain, desc_.window, desc_.info);
}

std::optional<CopyRects> GetSeamlessRects(const VornWindowInfo& info, SIZE source, SIZE destination, bool ownSurface) {
    const RECT& window = info.sessionRect;
    const RECT whole = RectFromSize(Width(window), Height(window));
    CopyRects copy = {ownSurface ? whole : window, whole};
    if (window.right < 0 || window.bottom < 0 || copy.source.left > source.cx || copy.source.top > source.cy ||
        copy.source.left < -destination.cx || copy.source.top < -destination.cy) {
        TRACE_INFO("seamless window out of reach", info.hostId, window);
        return std::nullopt;
    }
    // What one rectangle loses, the other loses too: a window at {-50, 0, 350, 300} is read from
    // {0, 0, 350, 300} and drawn at {50, 0, 400, 300}.
    const bool visible = ClipTogether(RectFromSize(source.cx, source.cy), copy.source, copy.destination) &&
                         ClipTogether(RectFromSize(destination.cx, destination.cy), copy.destination, copy.source);
    // Empty rectangles mean a window within reach with nothing to copy, unlike the nullopt above.
    return visible ? copy : CopyRects{};
}

}  // namespace tev::gfx

#include "core/RectReports.h"

#include "core/log/Log.h"
#include "core/log/Trace.h"

namespace tev::gfx {
namespace {

bool ClipLogged(const char* role, const RECT& boundary, RECT& clipped, RECT& follower) {
    const RECT given = clipped;
    const bool visible = ClipTogether(boundary, clipped, follower);
    if (!RectContainsRect(boundary, given)) {
        LogInfo("%s :: %s region [%d,%d,%d,%d] is %s outside of boundary [%d,%d,%d,%d].", "IntersectRects", role,
                given.left, given.right, given.top, given.bottom, visible ? "partially" : "completely", boundary.left,
                boundary.right, boundary.top, boundary.bottom);
    }
    return visible;
}

}  // namespace

std::optional<CopyRects> IntersectRectsLogged(const RECT& sourceBoundary, const RECT& destinationBoundary,
                                              const RECT& source, const RECT& destination) {
    CopyRects copy = {source, destination};
    if (!ClipLogged("src", sourceBoundary, copy.source, copy.destination) ||
        !ClipLogged("dirty", destinationBoundary, copy.destination, copy.source))
        return std::nullopt;
    return copy;
}

bool ReadsWithinCapacityLogged(const char* name, const RECT& source, uint32_t bitsPerPixel, uint32_t pitch,
                               uint32_t capacity) {
    if (ReadsWithinCapacity(source, bitsPerPixel, pitch, capacity))
        return true;
    LogError("%s: invalid region [%d,%d,%d,%d].", name, source.left, source.top, source.right, source.bottom);
    TRACE_ERROR("the picture ends before the copy", pitch, capacity, bitsPerPixel);
    return false;
}

bool RefuseSize(const char* name, PixelSize size) {
    LogError("%s :: invalid width or height. width: %u, height: %u", name, size.width, size.height);
    return false;
}

bool FitsLogged(const char* name, PixelSize size, PixelSize largest) {
    return Fits(size, largest) || RefuseSize(name, size);
}

void CollapseDirtyRectsToBoundingRect(std::vector<RECT>& rects, uint32_t id) {
    constexpr size_t kMaxDirtyRects = 100;
    if (rects.size() <= kMaxDirtyRects)
        return;
    rects.assign(1, GetBoundingRect(rects));
    TRACE_INFO("dirty rectangles collapsed", rects.front(), kMaxDirtyRects, id);
}

}  // namespace tev::gfx

/*
 * Decides which pixels of a surface must reach the host's memory and leaves the reading to the
 * derived class. CopyChanges checks the destination, cuts the changed rectangles to what is
 * visible and passes them to Read, which can store pixels through Destination::Write.
 */
#include "gdi_d3d9/SurfaceBitmap.h"

#include <cstring>

#include "core/log/Trace.h"

namespace tev::gfx {

bool SurfaceBitmap::HasDirtyRects() {
    return surface_.GetRenderer().Locked("tev::gfx::GfxBitmap::HasDirtyRects", false,
                                         [&] { return !surface_.DirtyRects().empty(); });
}

void SurfaceBitmap::Destination::Write(const RECT& rect, const uint8_t* from, ptrdiff_t fromPitch) const {
    // With an area at (10, 20), a pitch of 400 and a rectangle at (12, 21), writing starts at 1 *
    // 400 + 2 * 4 = 408 bytes.
    uint8_t* const to =
        bits + (int64_t{rect.top} - area.top) * pitch + (int64_t{rect.left} - area.left) * kBytesPerPixel;
    for (int32_t row = 0; row < Height(rect); ++row)
        std::memcpy(to + row * pitch, from + row * fromPitch, Width(rect) * kBytesPerPixel);
}

bool SurfaceBitmap::CopyChanges(const RECT& bounds, RECT area, void* destination, uint32_t pitch, bool fullCopy) {
    if (IsRectEmptyZero(area))
        area = bounds;
    const RECT visible = Intersection(area, bounds);
    // Only columns up to the visible right edge are written, so an area that reaches past the
    // picture may be wider than the pitch.
    const bool rowsFit = IsEmpty(visible) || (int64_t{visible.right} - area.left) * kBytesPerPixel <= pitch;
    if (!destination || IsInverted(area) || !rowsFit) {
        TRACE_ERROR("unusable destination", area, pitch);
        return false;
    }

    // The first copy is a full one whatever the host asks for, as nothing has been delivered
    // before it.
    if (fullCopyPending_ || fullCopy)
        surface_.DirtyRects().assign(1, bounds);
    fullCopyPending_ = false;
    return Read(IntersectRects(visible, surface_.GetChangedRects()), {area, static_cast<uint8_t*>(destination), pitch});
}

}  // namespace tev::gfx

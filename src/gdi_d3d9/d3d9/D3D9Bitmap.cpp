/*
 * Copies a Direct3D 9 picture into the host's memory. CopyBitmap takes the renderer lock and calls
 * CopyChanges, which comes back through Read with the changed rectangles; Read then picks a direct
 * transfer or a row by row copy, both done by the reader.
 */
#include "gdi_d3d9/d3d9/D3D9Bitmap.h"

namespace tev::gfx {

bool D3D9Bitmap::CopyBitmap(_QWRect area, void* /*unused*/, void* destination, uint32_t pitch, uint8_t fullCopy) {
    return surface_.GetRenderer().Locked("tev::gfx::D3D9Bitmap::CopyBitmap", false,
                                         [&] { return CopyChanges(bounds_, area, destination, pitch, fullCopy != 0); });
}

// Unpadded memory gets the whole area, changed or not.
bool D3D9Bitmap::Read(std::vector<RECT> changed, const Destination& destination) {
    const RECT& area = destination.area;
    // An area 100 pixels wide is unpadded at a pitch of 400 bytes; at 512 only the changed
    // rectangles are copied.
    if (IsEmpty(area) || Width(area) * kBytesPerPixel != destination.pitch)
        return CopyBitmapUsingLockRect(changed, destination);
    // The direct transfer fills the whole area, so all of it must lie inside the picture.
    // Otherwise the part inside is copied by rows.
    if (RectContainsRect(bounds_, area))
        return CopyBitmapUsingGetRenderTargetData(destination);
    return CopyBitmapUsingLockRect(IntersectRects(bounds_, {&area, 1}), destination);
}

bool D3D9Bitmap::CopyBitmapUsingGetRenderTargetData(const Destination& destination) {
    return reader_.ReadInto("tev::gfx::D3D9Bitmap::CopyBitmapUsingGetRenderTargetData", destination.area,
                            destination.bits);
}

bool D3D9Bitmap::CopyBitmapUsingLockRect(std::span<const RECT> rects, const Destination& destination) {
    // One read covers all the rectangles, but only their own pixels are written, so the host's
    // memory between them stays as it was.
    const RECT box = GetBoundingRect(rects);
    const auto write = [&](const uint8_t* pixels, ptrdiff_t pitch) {
        for (const RECT& rect : rects)
            destination.Write(rect, pixels + (rect.top - box.top) * pitch + (rect.left - box.left) * kBytesPerPixel,
                              pitch);
        return true;
    };
    // No rectangles means nothing to do, which counts as success.
    return rects.empty() || reader_.Read("tev::gfx::D3D9Bitmap::CopyBitmapUsingLockRect", box, std::cref(write));
}

}  // namespace tev::gfx

#include "gdi_d3d9/d3d9/D3D9Bitmap.h"

namespace tev::gfx {

bool D3D9Bitmap::CopyBitmap(_QWRect area, void* /*unused*/, void* destination, uint32_t pitch, uint8_t fullCopy) {
    return surface_.GetRenderer().Locked("tev::gfx::D3D9Bitmap::CopyBitmap", false,
                                         [&] { return CopyChanges(bounds_, area, destination, pitch, fullCopy != 0); });
}

bool D3D9Bitmap::Read(std::vector<RECT> changed, const Destination& destination) {
    // Unpadded memory can stand in for a texture, and then gets the whole area, changed or not.
    const RECT& area = destination.area;
    if (!IsEmpty(area) && Width(area) * kBytesPerPixel == destination.pitch) {
        if (RectContainsRect(bounds_, area))
            return reader_.ReadInto("tev::gfx::D3D9Bitmap::CopyBitmapUsingGetRenderTargetData", area, destination.bits);
        changed = IntersectRects(bounds_, {&area, 1});
    }
    if (changed.empty())
        return true;

    const RECT box = GetBoundingRect(changed);
    return reader_.Read(
        "tev::gfx::D3D9Bitmap::CopyBitmapUsingLockRect", box, [&](const uint8_t* pixels, ptrdiff_t pitch) {
            for (const RECT& rect : changed)
                destination.Write(rect, pixels + (rect.top - box.top) * pitch + (rect.left - box.left) * kBytesPerPixel,
                                  pitch);
            return true;
        });
}

}  // namespace tev::gfx

#include "gdi_d3d9/gdi/GDIBitmap.h"

#include <algorithm>

#include "core/log/Trace.h"
#include "core/util/Edge.h"

namespace tev::gfx {

GDIBitmap::GDIBitmap(GDISurface& surface, HGDC* dc, HostBitmap* bitmap)
    : SurfaceBitmap(surface), dc_(dc), bitmap_(bitmap) {
    reference_.Register(bitmap);
}

bool GDIBitmap::CopyBitmap(_QWRect area, void* /*unused*/, void* destination, uint32_t pitch, uint8_t fullCopy) {
    return GuardedCall("tev::gfx::GDIBitmap::CopyBitmap", "CopyBitmapImpl()",
                       [&] { return CopyBitmapImpl(area, destination, pitch, fullCopy != 0); });
}

bool GDIBitmap::CopyBitmapImpl(const RECT& area, void* destination, uint32_t pitch, bool fullCopy) {
    const std::lock_guard lock(surface_.GetRenderer().GetLock());
    const GBitmapRef::Use use(reference_);
    if (!dc_ || !use.Get()) {
        TRACE_ERROR("no host bitmap for surface", surface_.GetSurfaceId());
        return false;
    }
    return CopyChanges(RectFromSize(bitmap_->width, bitmap_->height), area, destination, pitch, fullCopy);
}

// GDI reads only whole rows, so rectangles that share rows are read together, and unchanged rows not at all. Nothing is
// written before every band has been read: a copy that fails leaves the host's memory as it was.
bool GDIBitmap::Read(std::vector<RECT> changed, const Destination& destination) {
    std::ranges::sort(changed, {}, &RECT::top);
    std::vector<Band> bands;
    for (auto first = changed.begin(); first != changed.end();) {
        auto last = first;
        for (LONG bottom = first->bottom; last != changed.end() && last->top <= bottom; ++last)
            bottom = std::max(bottom, last->bottom);
        bands.push_back({{first, last}});
        if (!ReadBand(bands.back()))
            return false;
        first = last;
    }
    for (const Band& band : bands) {
        for (const RECT& rect : band.rects)
            destination.Write(rect,
                              &band.rows[(band.box.bottom - 1 - rect.top) * band.pitch + rect.left * kBytesPerPixel],
                              -band.pitch);
    }
    return true;
}

bool GDIBitmap::ReadBand(Band& band) const {
    band.box = GetBoundingRect(band.rects);
    band.pitch = static_cast<ptrdiff_t>(bitmap_->width * kBytesPerPixel);
    band.rows = std::make_unique_for_overwrite<uint8_t[]>(band.pitch * Height(band.box));

    // Bottom row first: only so is the meaning of the first scan line documented.
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = static_cast<LONG>(bitmap_->width);
    format.bmiHeader.biHeight = static_cast<LONG>(bitmap_->height);
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = kBytesPerPixel * 8;
    format.bmiHeader.biCompression = BI_RGB;
    return GetDIBits(dc_->hdc, bitmap_->handle, bitmap_->height - band.box.bottom, Height(band.box), band.rows.get(),
                     &format, DIB_RGB_COLORS) != 0 ||
           Refuse("%s :: GetDIBits failed, last error %d.", "tev::gfx::GDIBitmap::CopyBitmapImpl", GetLastError());
}

}  // namespace tev::gfx

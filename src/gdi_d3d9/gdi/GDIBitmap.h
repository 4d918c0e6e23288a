#pragma once

#include "core/host/GBitmapRef.h"
#include "gdi_d3d9/SurfaceBitmap.h"

namespace tev::gfx {

// Reads a host bitmap, which the host may take away at any time.
class GDIBitmap final : public SurfaceBitmap {
public:
    GDIBitmap(GDISurface& surface, HGDC* dc, HostBitmap* bitmap);

    bool CopyBitmap(_QWRect area, void* unused, void* destination, uint32_t pitch, uint8_t fullCopy) override;

private:
    bool CopyBitmapImpl(const RECT& area, void* destination, uint32_t pitch, bool fullCopy);
    // Rows of the bitmap that changed rectangles share, bottom row first.
    struct Band {
        std::span<const RECT> rects;
        RECT box = {};
        ptrdiff_t pitch = 0;
        std::unique_ptr<uint8_t[]> rows;
    };

    bool Read(std::vector<RECT> changed, const Destination& destination) override;
    bool ReadBand(Band& band) const;

    HGDC* dc_;
    HostBitmap* bitmap_;  // touched only during a Use of the reference
    GBitmapRef reference_;
};

}  // namespace tev::gfx

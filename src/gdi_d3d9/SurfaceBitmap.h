#pragma once

#include <vector>

#include "gdi_d3d9/gdi/GDISurface.h"

namespace tev::gfx {

// What the bitmaps of GDI and Direct3D 9 surfaces share: they go by what has changed on the surface.
class SurfaceBitmap : public GfxBitmap {
public:
    void* Destroy(unsigned flags) final { return DestroyObject(this, flags); }
    bool HasDirtyRects() final;
    void ClearDirtyRects() final { surface_.ClearDirtyRects(); }
    void Release() final { delete this; }

    virtual ~SurfaceBitmap() = default;

protected:
    static constexpr size_t kBytesPerPixel = 4;

    // The host's memory, which starts at the top left of `area`.
    struct Destination {
        RECT area;
        uint8_t* bits;
        size_t pitch;

        // `from` is the rectangle's top left pixel.
        void Write(const RECT& rect, const uint8_t* from, ptrdiff_t fromPitch) const;
    };

    explicit SurfaceBitmap(GDISurface& surface) : surface_(surface) {}

    // The body of CopyBitmap for a picture with these bounds, under the renderer lock.
    bool CopyChanges(const RECT& bounds, RECT area, void* destination, uint32_t pitch, bool fullCopy);
    // The changed rectangles lie inside both the picture and the destination's area, and are not empty.
    virtual bool Read(std::vector<RECT> changed, const Destination& destination) = 0;

    GDISurface& surface_;

private:
    bool fullCopyPending_ = true;
};

}  // namespace tev::gfx

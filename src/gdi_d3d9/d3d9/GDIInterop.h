#pragma once

#include "gdi_d3d9/d3d9/MirroredTexture.h"
#include "gdi_d3d9/gdi/GdiPainter.h"

namespace tev::gfx {

// For as long as it lives, one of the host's contexts draws on a picture's copy in system memory.
class [[nodiscard]] GDIInterop {
public:
    GDIInterop(MirroredTexture& picture, GdiPainter& painter);
    GDIInterop(const GDIInterop&) = delete;
    GDIInterop& operator=(const GDIInterop&) = delete;
    ~GDIInterop() { GiveBack(); }

    // Null when there is nothing to draw with.
    HGDC* Get() const { return host_; }
    // Ends the loan, and sends what was drawn to the GPU.
    bool ReleaseHDC(const RECT& drawn);

private:
    bool GiveBack();

    MirroredTexture& picture_;
    GdiPainter& painter_;
    HDC lent_ = nullptr;
    HGDC* host_ = nullptr;
    HDC hostsOwn_ = nullptr;
};

}  // namespace tev::gfx

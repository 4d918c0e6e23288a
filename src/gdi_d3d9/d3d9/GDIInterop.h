#pragma once

#include "gdi_d3d9/d3d9/D3D9Resources.h"
#include "gdi_d3d9/gdi/GdiPainter.h"

namespace tev::gfx {

// For as long as it lives, one of the host's contexts draws on a Direct3D 9 surface in system memory.
class [[nodiscard]] GDIInterop {
public:
    GDIInterop(IDirect3DSurface9& surface, GdiPainter& painter);
    GDIInterop(const GDIInterop&) = delete;
    GDIInterop& operator=(const GDIInterop&) = delete;
    ~GDIInterop();

    // Null when there is nothing to draw with.
    HGDC* Get() const { return host_; }

private:
    IDirect3DSurface9& surface_;
    GdiPainter& painter_;
    HDC lent_ = nullptr;
    HGDC* host_ = nullptr;
    HDC hostsOwn_ = nullptr;
};

}  // namespace tev::gfx

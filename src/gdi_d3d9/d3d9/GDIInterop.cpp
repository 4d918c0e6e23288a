#include "gdi_d3d9/d3d9/GDIInterop.h"

#include "core/log/Report.h"

namespace tev::gfx {

GDIInterop::GDIInterop(IDirect3DSurface9& surface, GdiPainter& painter) : surface_(surface), painter_(painter) {
    HGDC* const host = GetRenderingHGDC(true);
    if (!host) {
        TRACE_ERROR("no host context to lend");
        return;
    }
    if (Failed("tev::gfx::D3D9Surface::GetHDC", surface.GetDC(&lent_), "IDirect3DSurface9::GetDC"))
        return;
    host_ = host;
    hostsOwn_ = std::exchange(host->hdc, lent_);
}

GDIInterop::~GDIInterop() {
    if (!host_)
        return;
    painter_.Leave(*host_);
    host_->hdc = hostsOwn_;
    Failed("tev::gfx::D3D9Surface::ReleaseHDC", surface_.ReleaseDC(lent_), "IDirect3DSurface9::ReleaseDC");
}

}  // namespace tev::gfx

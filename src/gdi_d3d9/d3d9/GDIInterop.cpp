/*
 * Puts the device context of a picture's system memory surface into the host's HGDC, and puts the
 * host's own back when the loan ends. ReleaseHDC also uploads what was drawn; the destructor alone
 * does not.
 */
#include "gdi_d3d9/d3d9/GDIInterop.h"

#include "core/log/Report.h"
#include "gdi_d3d9/gdi/GDISurface.h"

namespace tev::gfx {
namespace {

constexpr char kReleaseHdc[] = "tev::gfx::D3D9Surface::ReleaseHDC";

}  // namespace

GDIInterop::GDIInterop(MirroredTexture& picture, GdiPainter& painter) : picture_(picture), painter_(painter) {
    HGDC* const host = GDISurface::GetRenderingHGDC(true);
    if (!host) {
        TRACE_ERROR("no host context to lend");
        return;
    }
    if (Failed("tev::gfx::D3D9Surface::GetHDC", picture.Memory().GetDC(&lent_), "IDirect3DSurface9::GetDC"))
        return;
    // Set only once the surface has lent its context, so a null host_ means there is nothing to
    // give back.
    host_ = host;
    hostsOwn_ = std::exchange(host->hdc, lent_);
}

bool GDIInterop::ReleaseHDC(const RECT& drawn) {
    return GiveBack() && picture_.Upload(kReleaseHdc, drawn);
}

bool GDIInterop::GiveBack() {
    // Cleared first, so the destructor does nothing after ReleaseHDC.
    HGDC* const host = std::exchange(host_, nullptr);
    if (!host)
        return false;
    // The painter leaves while the lent context is still in place.
    painter_.Leave(*host);
    host->hdc = hostsOwn_;
    return !Failed(kReleaseHdc, picture_.Memory().ReleaseDC(lent_), "IDirect3DSurface9::ReleaseDC");
}

}  // namespace tev::gfx

/*
 * Finds the Direct3D 9Ex device behind a lent surface; a null surface or a device without the Ex
 * interface leaves `device` null, which D3D9PresentDevice::Init refuses.
 */
#include "present/devices/D3D9Lvb.h"

#include "core/log/Report.h"

namespace tev::gfx {

D3D9Lvb::D3D9Lvb(const char* caller, const D3DPRESENT_PARAMETERS& presentParameters, IDirect3DSurface9* lvbSurface)
    : parameters(presentParameters), surface(lvbSurface) {
    ComPtr<IDirect3DDevice9> owner;
    if (surface && !Failed(caller, surface->GetDevice(&owner), "IDirect3DSurface9::GetContainer"))
        Reported(caller, owner.As(&device), "IDirect3DDevice9::QueryInterface");
}

}  // namespace tev::gfx

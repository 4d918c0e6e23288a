/*
 * Moves pixels between memory and a Direct3D 9 surface by way of a temporary surface that can be
 * locked, as large as the area and of the same format. Reading goes through a lockable render
 * target, writing through a surface in system memory. If any step fails, the call is reported as
 * uncovered.
 */
#include "standins/platform/d3d9/Surfaces9.h"

#include "standins/platform/calls/Call.h"

namespace standins {
namespace {

struct DeviceAndFormat {
    explicit DeviceAndFormat(IDirect3DSurface9* surface) {
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        surface->GetDevice(&device);
        format = desc.Format;
    }

    ComPtr<IDirect3DDevice9> device;
    D3DFORMAT format;
};

template <class Use>
bool WithPixelsOf(IDirect3DSurface9* surface, DWORD lockFlags, SIZE size, Use use) {
    D3DLOCKED_RECT locked;
    if (FAILED(surface->LockRect(&locked, nullptr, lockFlags)))
        return false;
    // Rows may be longer than the picture, so the view takes its stride from the pitch, in words.
    // It is valid only until UnlockRect, so the callback must not keep it.
    use(PixelView{static_cast<uint32_t*>(locked.pBits), locked.Pitch / sizeof(uint32_t), size});
    return SUCCEEDED(surface->UnlockRect());
}

}  // namespace

void ReadSurface(IDirect3DSurface9* surface, const RECT& area, const PixelView& pixels) {
    const auto [device, format] = DeviceAndFormat(surface);
    const SIZE size = SizeOf(area);
    ComPtr<IDirect3DSurface9> lockable;
    // The first failure ends the chain, so the temporary surface is not touched unless it was
    // created.
    if (FAILED(
            device->CreateRenderTarget(size.cx, size.cy, format, D3DMULTISAMPLE_NONE, 0, TRUE, &lockable, nullptr)) ||
        FAILED(device->StretchRect(surface, &area, lockable.Get(), nullptr, D3DTEXF_NONE)) ||
        !WithPixelsOf(lockable.Get(), D3DLOCK_READONLY, size, [&](const PixelView& read) { pixels.CopyFrom(read); }))
        Uncovered("a surface that Wine cannot read back");
}

void WriteSurface(IDirect3DSurface9* surface, const RECT& area, const PixelView& pixels) {
    const auto [device, format] = DeviceAndFormat(surface);
    const SIZE size = SizeOf(area);
    const POINT corner = {area.left, area.top};
    ComPtr<IDirect3DSurface9> staging;
    // The surface must be filled and unlocked before UpdateSurface copies it whole, with its top
    // left pixel at the corner.
    if (FAILED(device->CreateOffscreenPlainSurface(size.cx, size.cy, format, D3DPOOL_SYSTEMMEM, &staging, nullptr)) ||
        !WithPixelsOf(staging.Get(), 0, size, [&](const PixelView& written) { written.CopyFrom(pixels); }) ||
        FAILED(device->UpdateSurface(staging.Get(), nullptr, surface, &corner)))
        Uncovered("a surface that Wine cannot update");
}

}  // namespace standins

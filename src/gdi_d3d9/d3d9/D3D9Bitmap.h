/*
 * Declares the bitmap that gives the host a Direct3D 9 picture, choosing between two ways of
 * reading by the layout of the host's memory.
 */
#pragma once

#include "gdi_d3d9/SurfaceBitmap.h"
#include "gdi_d3d9/d3d9/D3D9Reader.h"

namespace tev::gfx {

// Reads the GPU texture of a Direct3D 9 surface back.
class D3D9Bitmap final : public SurfaceBitmap {
public:
    D3D9Bitmap(GDISurface& surface, IDirect3DDevice9& device, IDirect3DSurface9& picture, const RECT& bounds)
        : SurfaceBitmap(surface), reader_(device, picture), bounds_(bounds) {}

    bool CopyBitmap(_QWRect area, void* unused, void* destination, uint32_t pitch, uint8_t fullCopy) override;

private:
    bool Read(std::vector<RECT> changed, const Destination& destination) override;
    bool CopyBitmapUsingGetRenderTargetData(const Destination& destination);
    bool CopyBitmapUsingLockRect(std::span<const RECT> rects, const Destination& destination);

    // Holds references to the device and the picture, so neither can go away while the bitmap
    // exists.
    D3D9Reader reader_;
    // The picture's extent, against which requested areas are clipped.
    RECT bounds_;
};

}  // namespace tev::gfx

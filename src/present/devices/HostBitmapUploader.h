#pragma once

#include <d3d9.h>

#include <memory>
#include <span>

#include "core/host/GBitmapRef.h"
#include "core/util/Handles.h"

namespace tev::gfx {

// Carries the bitmap of the host's current device context into a Direct3D 9 surface. A 32-bit bitmap is read in place;
// a 24-bit one is widened on the way. Once the host has withdrawn the bitmap, every upload fails.
class HostBitmapUploader {
public:
    // Null, logged, when the host has no bitmap that it can read.
    static std::unique_ptr<HostBitmapUploader> Create(IDirect3DDevice9& device);

    // Each rectangle to its own place. They lie inside the destination.
    bool Upload(IDirect3DDevice9& device, IDirect3DSurface9& destination, std::span<const RECT> rects);

private:
    bool Widen(const HostBitmap& bitmap, std::span<const RECT> rects);
    void WaitUntilRead();

    GBitmapRef bitmap_;
    ComPtr<IDirect3DSurface9> systemSurface_;
};

}  // namespace tev::gfx

#pragma once

#include "vistrel/Abi.h"
#include "vistrel/Types.h"

namespace tev::gfx {

// Reads a surface's picture back. Release it before its surface.
class GfxBitmap {
public:
    virtual void* Destroy(unsigned flags) = 0;
    virtual bool HasDirtyRects() = 0;
    // Copies what changed inside `area` (all zero: the whole picture), 4 bytes per pixel, with the area's top left
    // at `destination`. The first call, and any with `fullCopy`, counts everything as changed.
    virtual bool CopyBitmap(_QWRect area, void* unused, void* destination, uint32_t pitch, uint8_t fullCopy) = 0;
    virtual void ClearDirtyRects() = 0;
    virtual void Release() = 0;

protected:
    ~GfxBitmap() = default;
};

}  // namespace tev::gfx

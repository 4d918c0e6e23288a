#pragma once

#include <vector>

#include "gdi_d3d9/d3d9/D3D9Reader.h"

namespace tev::gfx {

// A picture in a GPU texture, with a copy in system memory for GDI to draw on. The GPU's is always right. The copy
// falls behind where only the GPU has drawn, and is read back, tile by tile, when GDI is about to need it; a session
// that does not mix the two never reads anything back.
class MirroredTexture {
public:
    // The textures have the given size. Nothing is assumed of the copy.
    MirroredTexture(IDirect3DDevice9& device, D3D9Texture gpu, D3D9Texture memory, uint32_t width, uint32_t height);

    const D3D9Texture& Gpu() const { return gpu_; }
    IDirect3DSurface9& Memory() const { return *memory_.surface.Get(); }
    const RECT& Bounds() const { return bounds_; }

    // The copy no longer equals the picture there.
    void MarkStale(const RECT& rect) { Mark(rect, true); }
    // Makes it equal again.
    bool Refresh(const RECT& rect);
    // Sends exactly that rectangle of the copy to the picture.
    bool Upload(const char* caller, const RECT& rect);
    // Sends the whole copy.
    bool UploadAll(const char* caller);

    // Converts pixels into the copy and sends them on to `target`: the picture, or another texture of its size.
    struct Pixels {
        const void* bits;
        D3DFORMAT format;
        uint32_t pitch;
        const _QWPaletteEntry* palette = nullptr;
        D3DCOLOR colorKey = 0;
    };
    bool Load(const char* caller, const Pixels& pixels, const CopyRects& copy, const D3D9Texture& target);

private:
    static constexpr int32_t kTileSize = 64;

    bool Send(const char* caller, const RECT& rect, const D3D9Texture& target);
    // The columns and rows of the tiles that the rectangle touches.
    RECT TilesOf(const RECT& rect) const;
    void Mark(const RECT& rect, bool stale);
    RECT StaleBox(const RECT& rect) const;

    ComPtr<IDirect3DDevice9> device_;
    D3D9Texture gpu_;
    D3D9Texture memory_;
    RECT bounds_;
    D3D9Reader reader_;
    size_t columns_;
    std::vector<uint8_t> stale_;  // by tile, row after row
};

}  // namespace tev::gfx

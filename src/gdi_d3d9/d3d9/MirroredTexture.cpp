/*
 * Keeps a GPU texture and its copy in system memory in step, using one stale flag for each square
 * tile. Refresh reads stale tiles back before the copy is needed, while Upload, UploadAll and Load
 * send pixels the other way. A flag is cleared only when the copy and the picture are known to
 * agree over the whole tile, so callers that draw on the GPU alone have to call MarkStale.
 */
#include "gdi_d3d9/d3d9/MirroredTexture.h"

#include <algorithm>
#include <cstring>

#include "core/log/Report.h"
#include "gdi_d3d9/d3d9/D3DXHelpers.h"

namespace tev::gfx {

// The initializers build on each other in the order the members are declared: the reader needs
// gpu_, the tile counts need bounds_. All tiles start stale, so the first Refresh of an area reads
// it back. A picture of 1920 by 1080 has 30 columns and 17 rows.
MirroredTexture::MirroredTexture(IDirect3DDevice9& device, D3D9Texture gpu, D3D9Texture memory, uint32_t width,
                                 uint32_t height)
    : device_(&device),
      gpu_(std::move(gpu)),
      memory_(std::move(memory)),
      bounds_(RectFromSize(width, height)),
      reader_(device, *gpu_.surface.Get()),
      columns_(TilesOf(bounds_).right),
      stale_(columns_ * TilesOf(bounds_).bottom, true) {}

bool MirroredTexture::Refresh(const RECT& rect) {
    static constexpr char kName[] = "tev::gfx::MirroredTexture::Refresh";
    const RECT box = StaleBox(rect);
    if (IsEmpty(box))
        return true;
    const bool read = reader_.Read(kName, box, [&](const uint8_t* from, ptrdiff_t fromPitch) {
        // Copied row by row, as the two surfaces may have different pitches.
        return WithLockedRect(kName, Memory(), box, 0, [&](uint8_t* to, ptrdiff_t toPitch) {
            for (int32_t row = 0; row < Height(box); ++row)
                std::memcpy(to + row * toPitch, from + row * fromPitch, Width(box) * kD3D9BytesPerPixel);
            return true;
        });
    });
    // The box consists of whole tiles, cut only at the picture's edge, so no tile is cleared that
    // was read in part. After a failed read the flags stay set and the next call tries again.
    if (read)
        Mark(box, false);
    return read;
}

bool MirroredTexture::Upload(const char* caller, const RECT& rect) {
    // The flags stay as they are, because the rectangle may cover only part of a tile whose other
    // pixels are still stale.
    const RECT inside = Intersection(rect, bounds_);
    return IsEmpty(inside) || Send(caller, inside, gpu_);
}

bool MirroredTexture::UploadAll(const char* caller) {
    if (Failed(caller, device_->UpdateTexture(memory_.texture.Get(), gpu_.texture.Get()),
               "LPDIRECT3DDEVICE9::UpdateTexture"))
        return false;
    Mark(bounds_, false);
    return true;
}

bool MirroredTexture::Load(const char* caller, const Pixels& pixels, const CopyRects& copy, const D3D9Texture& target) {
    const bool loaded =
        !Failed(caller,
                GfxD3DXLoadSurfaceFromMemory(&Memory(), nullptr, &copy.destination, pixels.bits, pixels.format,
                                             pixels.pitch, pixels.palette, &copy.source, pixels.colorKey),
                "GfxD3DXLoadSurfaceFromMemory") &&
        Send(caller, copy.destination, target);
    // Pixels meant for another texture have now overwritten the copy, and a failure may have left
    // it half written; either way it no longer matches the picture there.
    if (!loaded || target.surface.Get() != gpu_.surface.Get())
        MarkStale(copy.destination);
    return loaded;
}

// Not UpdateTexture: a dirty region may grow to take in stale pixels, and lending a device context may dirty all.
bool MirroredTexture::Send(const char* caller, const RECT& rect, const D3D9Texture& target) {
    const POINT at = {rect.left, rect.top};
    return !Failed(caller, device_->UpdateSurface(&Memory(), &rect, target.surface.Get(), &at),
                   "LPDIRECT3DDEVICE9::UpdateTexture from SM to LLT");
}

RECT MirroredTexture::TilesOf(const RECT& rect) const {
    const RECT inside = Intersection(rect, bounds_);
    // Rounds outwards, with right and bottom exclusive: pixels 100 to 200 touch columns 1 to 4,
    // which is 64 to 256 in pixels. Clipping to the bounds first keeps the indices within stale_.
    return {inside.left / kTileSize, inside.top / kTileSize, (inside.right + kTileSize - 1) / kTileSize,
            (inside.bottom + kTileSize - 1) / kTileSize};
}

void MirroredTexture::Mark(const RECT& rect, bool stale) {
    const RECT tiles = TilesOf(rect);
    for (int32_t row = tiles.top; row < tiles.bottom; ++row)
        std::fill_n(&stale_[row * columns_ + tiles.left], Width(tiles), stale);
}

// The box around the stale tiles that the rectangle touches.
RECT MirroredTexture::StaleBox(const RECT& rect) const {
    const RECT tiles = TilesOf(rect);
    // Starts inside out, so that the first stale tile sets all four sides, and with none the
    // result is empty.
    RECT box = {INT32_MAX, INT32_MAX, 0, 0};
    for (int32_t row = tiles.top; row < tiles.bottom; ++row) {
        for (int32_t column = tiles.left; column < tiles.right; ++column) {
            if (!stale_[row * columns_ + column])
                continue;
            // Stale tiles in columns 1 and 3 give a box from 64 to 256, which takes in column 2 as
            // well; reading that one again does no harm, as its copy already equals the picture.
            ExtendRectToPoint(box, column * kTileSize, row * kTileSize);
            ExtendRectToPoint(box, (column + 1) * kTileSize, (row + 1) * kTileSize);
        }
    }
    // Tiles at the edge may reach past the picture: a width of 100 has two columns, ending at 128,
    // and is cut back to 100.
    return Intersection(box, bounds_);
}

}  // namespace tev::gfx

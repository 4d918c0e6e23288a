#pragma once

#include <functional>
#include <map>

#include "core/Rect.h"
#include "gdi_d3d9/d3d9/D3D9Resources.h"

namespace tev::gfx {

// Reads rectangles of a render target back. Direct3D 9 reads only whole surfaces, so each goes by way of a render
// target of about its own size. Failures are reported under `caller`.
class D3D9Reader {
public:
    // `pixels` is the rectangle's top left.
    using Consumer = std::function<bool(const uint8_t* pixels, ptrdiff_t pitch)>;

    D3D9Reader(IDirect3DDevice9& device, IDirect3DSurface9& source) : device_(&device), source_(&source) {}

    // Straight into memory whose rows are not padded.
    bool ReadInto(const char* caller, const RECT& rect, void* memory);
    bool Read(const char* caller, const RECT& rect, const Consumer& consume);

private:
    struct Stage {
        D3D9Texture target;
        D3D9Texture memory;  // made by the first Read
    };

    // Reports a failed copy as `call`.
    Stage* CopyToStage(const char* caller, const char* call, const RECT& rect, uint32_t width, uint32_t height);
    bool Download(const char* caller, const D3D9Texture& target, const D3D9Texture& memory);

    ComPtr<IDirect3DDevice9> device_;
    ComPtr<IDirect3DSurface9> source_;
    std::map<std::pair<uint32_t, uint32_t>, Stage> stages_;  // by size
};

// Lends the pixels of a rectangle of a lockable surface to `use`. It marks nothing dirty.
bool WithLockedRect(const char* caller, IDirect3DSurface9& surface, const RECT& rect, DWORD flags,
                    const std::function<bool(uint8_t* pixels, ptrdiff_t pitch)>& use);

}  // namespace tev::gfx

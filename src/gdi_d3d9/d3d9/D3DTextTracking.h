#pragma once

#include "gdi_d3d9/d3d9/D3DCompositor.h"
#include "gdi_d3d9/d3d9/MirroredTexture.h"
#include "renderer/TextTracking.h"

namespace tev::gfx {

// Keeps the pixels of a Direct3D 9 surface's text in a layer on the GPU, the LLT texture.
class D3DTextTracking final : public TextTracking {
public:
    enum class Mode {
        Tiles,    // copies back the tiles that video has covered
        Compose,  // blends the whole layer over the picture at every flush
    };

    D3DTextTracking(Owner& owner, IDirect3DDevice9& device, MirroredTexture& picture, Mode mode)
        : TextTracking(owner), device_(device), picture_(picture), mode_(mode) {}

    TextResult Initialize(uint32_t width, uint32_t height) override;
    TextResult DrawText(const RECT& place, const _QWBitmapInfo& info, const void* bits, uint32_t size) override;
    TextResult DeleteText(const RECT& place) override;
    TextResult Render() override;

    // Empties the layer there, and keeps the tiles.
    bool ClearTextArea(const RECT& area);
    // Not null while there are tiles.
    IDirect3DSurface9* Layer() const { return llt_.surface.Get(); }

private:
    bool CreateResource(uint32_t width, uint32_t height);

    IDirect3DDevice9& device_;
    MirroredTexture& picture_;
    Mode mode_;
    D3D9Texture llt_;
    RECT inked_ = {};  // the layer is transparent outside it
    std::unique_ptr<D3DCompositor> compositor_;
};

}  // namespace tev::gfx

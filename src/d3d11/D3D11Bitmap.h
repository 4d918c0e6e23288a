#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "gpu/D3DRenderResources.h"
#include "vistrel/GfxBitmap.h"

namespace tev::gfx {

class D3D11Surface;
class Renderer;

// Reads the changed parts of a surface back from the GPU.
class D3D11Bitmap final : public GfxBitmap {
public:
    D3D11Bitmap(D3D11Surface& surface, std::shared_ptr<D3DRenderResources> resources);
    D3D11Bitmap(const D3D11Bitmap&) = delete;
    D3D11Bitmap& operator=(const D3D11Bitmap&) = delete;
    ~D3D11Bitmap();

    void* Destroy(unsigned flags) override;
    bool HasDirtyRects() override;
    bool CopyBitmap(_QWRect area, void* unused, void* destination, uint32_t pitch, uint8_t fullCopy) override;
    void ClearDirtyRects() override;
    void Release() override { delete this; }

private:
    bool CopyBitmapImpl(RECT area, uint8_t* destination, uint32_t pitch, bool fullCopy);
    // The dirty parts of the area; in bypass, only as far as there are windows to read them from.
    std::optional<std::vector<RECT>> FindCopyRects(const D3D11Lvb& lvb, const RECT& area) const;
    // A staging texture with those pixels at its top left; null on failure.
    ComPtr<ID3D11Texture2D> Stage(D3D11Lvb& lvb, const RECT& rect);

    Renderer& renderer_;
    D3D11Surface& surface_;
    std::shared_ptr<D3DRenderResources> resources_;
    bool firstCopy_ = true;
};

}  // namespace tev::gfx

#pragma once

#include <d3d12.h>

#include <memory>
#include <vector>

#include "standins/platform/d3d11/Texture11.h"

namespace standins {

// The bytes of a Direct3D 12 resource: plain memory, or a Direct3D 11 texture that was opened through its handle.
class Storage12 : public Shareable {
public:
    using Layout = D3D12_PLACED_SUBRESOURCE_FOOTPRINT;

    explicit Storage12(const D3D12_RESOURCE_DESC& desc);
    explicit Storage12(std::shared_ptr<Texture11> texture);

    const D3D12_RESOURCE_DESC& Desc() const { return desc_; }
    bool IsBuffer() const { return desc_.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER; }
    AccessLog& Accesses() { return texture_ ? texture_->accesses : accesses_; }
    void* Memory() { return memory_.data(); }

    // A buffer has no layout of its own: each copy brings one.
    Layout TextureLayout() const;

    PixelView View(const Layout& layout);  // of plain memory only
    Picture Read(const Layout& layout, const RECT& area);
    void Write(const Layout& layout, const RECT& area, const PixelView& pixels);

private:
    D3D12_RESOURCE_DESC desc_;
    std::vector<uint32_t> memory_;
    AccessLog accesses_;
    ComPtr<ID3D11Texture2D> wineTexture_;
    std::shared_ptr<Texture11> texture_;
};

D3D12_RESOURCE_DESC TextureDesc12(UINT width, UINT height, DXGI_FORMAT format, D3D12_RESOURCE_FLAGS flags);

inline RECT BoundsOf(const Storage12::Layout& layout) {
    return WholeRect(layout.Footprint.Width, layout.Footprint.Height);
}

}  // namespace standins

/*
 * Keeps the contents of a Direct3D 12 resource either in a vector of 32-bit words or in a shared
 * Direct3D 11 texture. The constructor settles which: wineTexture_ is null for plain memory, and
 * Read and Write choose their path by it. On the memory path the layout decides where a pixel
 * lies; on the texture path it is ignored and the area alone counts.
 */
#include "standins/platform/d3d12/Storage12.h"

#include <utility>

namespace standins {
namespace {

// Windows opens a shared texture for simultaneous access.
D3D12_RESOURCE_DESC DescOfShared(const D3D11_TEXTURE2D_DESC& desc) {
    D3D12_RESOURCE_FLAGS flags = D3D12_RESOURCE_FLAG_ALLOW_SIMULTANEOUS_ACCESS;
    if (desc.BindFlags & D3D11_BIND_RENDER_TARGET)
        flags |= D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    return TextureDesc12(desc.Width, desc.Height, desc.Format, flags);
}

}  // namespace

D3D12_RESOURCE_DESC TextureDesc12(UINT width, UINT height, DXGI_FORMAT format, D3D12_RESOURCE_FLAGS flags) {
    return {.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D,
            .Width = width,
            .Height = height,
            .DepthOrArraySize = 1,
            .MipLevels = 1,
            .Format = format,
            .SampleDesc = {1, 0},
            .Flags = flags};
}

// A buffer's width is in bytes and is rounded up to whole words, so 10 bytes take (10 + 3) / 4 =
// 3; a texture takes one word per pixel. IsBuffer reads desc_, which must therefore stay declared
// before memory_.
Storage12::Storage12(const D3D12_RESOURCE_DESC& desc)
    : desc_(desc), memory_(IsBuffer() ? (desc.Width + 3) / sizeof(uint32_t) : desc.Width * desc.Height) {}

// The texture is moved from last, because texture_ is the last member declared; placed earlier, it
// would leave the others a null pointer to read.
Storage12::Storage12(std::shared_ptr<Texture11> texture)
    : desc_(DescOfShared(texture->desc)), wineTexture_(texture->texture), texture_(std::move(texture)) {}

Storage12::Layout Storage12::TextureLayout() const {
    const auto width = static_cast<UINT>(desc_.Width);
    return {0, {desc_.Format, width, desc_.Height, 1, static_cast<UINT>(width * sizeof(uint32_t))}};
}

PixelView Storage12::View(const Layout& layout) {
    return {memory_.data() + layout.Offset / sizeof(uint32_t), layout.Footprint.RowPitch / sizeof(uint32_t),
            SizeOf(BoundsOf(layout))};
}

Picture Storage12::Read(const Layout& layout, const RECT& area) {
    if (wineTexture_)
        return ReadTexture(wineTexture_.Get(), area);
    Picture picture(SizeOf(area));
    picture.View().CopyFrom(View(layout).Part(area));
    return picture;
}

void Storage12::Write(const Layout& layout, const RECT& area, const PixelView& pixels) {
    if (wineTexture_)
        WriteTexture(wineTexture_.Get(), area, pixels);
    else
        View(layout).Part(area).CopyFrom(pixels);
}

}  // namespace standins

/*
 * Moves four-byte pixels between Direct3D 11 textures and memory, and converts colors to and from
 * their packed forms. Reading goes through a staging texture that the CPU can map, while writing
 * hands the pixels straight to the immediate context. Both limit themselves to one area of the
 * first subresource.
 */
#include "standins/platform/gpu/Picture.h"

#include <algorithm>
#include <cmath>

#include "standins/platform/calls/Call.h"

namespace standins {
namespace {

// Scales to the largest number that the bits can hold and rounds to the nearest: 0.5 in 8 bits is
// 127.5, which becomes 128.
uint32_t Quantize(float value, int bits) {
    return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * static_cast<float>((1 << bits) - 1)));
}

struct DeviceAndContext {
    explicit DeviceAndContext(ID3D11Texture2D* texture) {
        texture->GetDevice(&device);
        device->GetImmediateContext(&context);
    }

    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
};

}  // namespace

// The far sides are exclusive, so a depth from 0 to 1 is the single layer of a 2D texture.
D3D11_BOX BoxOf(const RECT& area) {
    return {static_cast<UINT>(area.left),  static_cast<UINT>(area.top),    0,
            static_cast<UINT>(area.right), static_cast<UINT>(area.bottom), 1};
}

bool IsCoveredFormat(DXGI_FORMAT format) {
    return format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_R10G10B10A2_UNORM;
}

// Opaque red becomes 0xC00003FF in the 10-bit format, with red in the lowest bits, and 0xFFFF0000
// in the 8-bit one, with blue lowest.
uint32_t PackColor(const float (&rgba)[4], DXGI_FORMAT format) {
    const auto [red, green, blue, alpha] = rgba;
    if (format == DXGI_FORMAT_R10G10B10A2_UNORM)
        return Quantize(red, 10) | Quantize(green, 10) << 10 | Quantize(blue, 10) << 20 | Quantize(alpha, 2) << 30;
    return Quantize(blue, 8) | Quantize(green, 8) << 8 | Quantize(red, 8) << 16 | Quantize(alpha, 8) << 24;
}

uint32_t ToBgra8(uint32_t pixel, DXGI_FORMAT format) {
    if (format != DXGI_FORMAT_R10G10B10A2_UNORM)
        return pixel;
    // Each color keeps the upper 8 of its 10 bits. Two bits of alpha spread over the whole range
    // when multiplied by 0x55: 0, 85, 170, 255.
    return (pixel >> 22 & 0xFF) | (pixel >> 12 & 0xFF) << 8 | (pixel >> 2 & 0xFF) << 16 | (pixel >> 30) * 0x55 << 24;
}

// The size is that of the destination, so the source must be at least as large. The strides may
// differ.
void PixelView::CopyFrom(const PixelView& source) const {
    for (LONG y = 0; y < size.cy; ++y)
        std::copy_n(source.Row(y), size.cx, Row(y));
}

Picture ReadTexture(ID3D11Texture2D* texture, const RECT& area) {
    const auto [device, context] = DeviceAndContext(texture);
    Picture picture(SizeOf(area));
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    desc = {.Width = static_cast<UINT>(picture.size.cx),
            .Height = static_cast<UINT>(picture.size.cy),
            .MipLevels = 1,
            .ArraySize = 1,
            .Format = desc.Format,
            .SampleDesc = {1, 0},
            .Usage = D3D11_USAGE_STAGING,
            .CPUAccessFlags = D3D11_CPU_ACCESS_READ};

    ComPtr<ID3D11Texture2D> staging;
    D3D11_MAPPED_SUBRESOURCE mapped{};
    const D3D11_BOX box = BoxOf(area);
    if (SUCCEEDED(device->CreateTexture2D(&desc, nullptr, &staging))) {
        context->CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, texture, 0, &box);
        context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped);
    }
    // This stays null if either the creation or the mapping failed; the caller then gets a picture
    // of zeros in the right size.
    if (!mapped.pData) {
        Uncovered("a texture that Wine cannot read back");
        return picture;
    }
    // RowPitch counts bytes and may include padding: a pitch of 512 gives a stride of 128 pixels,
    // even for rows of 100.
    picture.View().CopyFrom({static_cast<uint32_t*>(mapped.pData), mapped.RowPitch / sizeof(uint32_t), picture.size});
    context->Unmap(staging.Get(), 0);
    return picture;
}

void WriteTexture(ID3D11Texture2D* texture, const RECT& area, const PixelView& pixels) {
    const D3D11_BOX box = BoxOf(area);
    // The first pixel of the view lands on the corner of the area, not on that of the texture.
    DeviceAndContext(texture).context->UpdateSubresource(texture, 0, &box, pixels.first,
                                                         static_cast<UINT>(pixels.stride * sizeof(uint32_t)), 0);
}

}  // namespace standins

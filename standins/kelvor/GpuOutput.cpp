/*
 * Uploads a decoded frame to a Direct3D 9 surface or a Direct3D 11 texture. Both overloads check
 * the pixel format first, then build a Patch, which clips the frame to the resource and converts
 * its pixels. An empty patch counts as success, since there is nothing to draw. Direct3D 9 goes
 * through a system memory surface, Direct3D 11 through the immediate context.
 */
#include "standins/kelvor/GpuOutput.h"

#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace kelvor {
namespace {

uint32_t ToOpaqueBgra(uint32_t rgb) {
    return rgb | 0xFF000000;
}

uint32_t ToOpaqueRgb10(uint32_t rgb) {
    // Repeats the top two bits at the bottom, so that the full range is kept: 0 stays 0, and 255
    // becomes 1020 | 3 = 1023. The uint8_t parameter cuts off the higher channels that the shifts
    // below leave in place.
    const auto widened = [](uint8_t value) { return uint32_t{value} << 2 | value >> 6; };
    return widened(rgb >> 16) | widened(rgb >> 8) << 10 | widened(rgb) << 20 | 0xC0000000;
}

// The part of a frame that falls on a resource.
struct Patch {
    Patch(const Frame& frame, POINT at, int64_t resourceWidth, int64_t resourceHeight, uint32_t (*convert)(uint32_t)) {
        // Clamps both edges, in 64 bits so that position plus size can't overflow. With at.x =
        // -10, a frame 100 wide and a resource 50 wide, left is 0 and the right edge 90 becomes
        // 50, so width is 50. A frame wholly outside gets width or height 0, and no pixels.
        left = std::clamp<int64_t>(at.x, 0, resourceWidth);
        top = std::clamp<int64_t>(at.y, 0, resourceHeight);
        width = std::clamp<int64_t>(int64_t{at.x} + frame.Width(), 0, resourceWidth) - left;
        height = std::clamp<int64_t>(int64_t{at.y} + frame.Height(), 0, resourceHeight) - top;
        const std::vector<uint32_t> all = frame.Pixels();
        for (int64_t y = top; y < top + height; ++y) {
            for (int64_t x = left; x < left + width; ++x)
                pixels.push_back(convert(all[(y - at.y) * frame.Width() + x - at.x]));
        }
    }

    UINT left, top, width, height;
    std::vector<uint32_t> pixels;
};

}  // namespace

bool WriteFrame(const Frame& frame, POINT at, IDirect3DSurface9& surface) {
    D3DSURFACE_DESC desc = {};
    if (FAILED(surface.GetDesc(&desc)) || (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8))
        return false;
    const Patch patch(frame, at, desc.Width, desc.Height, ToOpaqueBgra);
    if (patch.pixels.empty())
        return true;

    // UpdateSurface copies only from system memory to the default pool, and between equal formats,
    // hence a staging surface in the target's own format.
    ComPtr<IDirect3DDevice9> device;
    ComPtr<IDirect3DSurface9> staging;
    D3DLOCKED_RECT locked = {};
    if (FAILED(surface.GetDevice(&device)) ||
        FAILED(device->CreateOffscreenPlainSurface(patch.width, patch.height, desc.Format, D3DPOOL_SYSTEMMEM, &staging,
                                                   nullptr)) ||
        FAILED(staging->LockRect(&locked, nullptr, 0)))
        return false;
    // Row by row, because Pitch may exceed the width in bytes.
    for (size_t y = 0; y < patch.height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &patch.pixels[y * patch.width],
                    patch.width * sizeof(uint32_t));
    staging->UnlockRect();
    const POINT corner = {static_cast<LONG>(patch.left), static_cast<LONG>(patch.top)};
    return SUCCEEDED(device->UpdateSurface(staging.Get(), nullptr, &surface, &corner));
}

bool WriteFrame(const Frame& frame, POINT at, ID3D11Texture2D& texture, bool flush) {
    D3D11_TEXTURE2D_DESC desc = {};
    texture.GetDesc(&desc);
    const bool tenBits = desc.Format == DXGI_FORMAT_R10G10B10A2_UNORM;
    if (!tenBits && desc.Format != DXGI_FORMAT_B8G8R8A8_UNORM)
        return false;
    const Patch patch(frame, at, desc.Width, desc.Height, tenBits ? ToOpaqueRgb10 : ToOpaqueBgra);
    if (patch.pixels.empty())
        return true;

    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    texture.GetDevice(&device);
    device->GetImmediateContext(&context);
    const D3D11_BOX box = {patch.left, patch.top, 0, patch.left + patch.width, patch.top + patch.height, 1};
    context->UpdateSubresource(&texture, 0, &box, patch.pixels.data(), patch.width * sizeof(uint32_t), 0);
    if (flush)
        context->Flush();
    return true;
}

}  // namespace kelvor

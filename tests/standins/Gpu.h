// Bare Direct3D 11 and 12 on the stand-ins, with nothing of the DLL between.
#pragma once

#include <d3d11_4.h>
#include <d3d12.h>
#include <dxgi1_4.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/util/Handles.h"
#include "tests/support/RealD3D9.h"
#include "tests/support/TestPlatform.h"

namespace test {

constexpr UINT kSide = 64;  // a row of it is just the pitch that Direct3D 12 asks for
constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_B8G8R8A8_UNORM;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// Asks an object for another of its interfaces. One that it lacks fails the Require here, so
// callers need not test the result for null.
template <class To, class From>
ComPtr<To> As(const ComPtr<From>& object) {
    ComPtr<To> result;
    Require(object.As(&result));
    return result;
}

class Gpu : public testing::Test {
protected:
    Gpu() {
        // The one level in the list, so the device cannot fall back to a lower one.
        const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_12_1;
        Require(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, &level,
                                  1, D3D11_SDK_VERSION, &device, nullptr, &context));
    }

    ComPtr<ID3D11Texture2D> Texture(UINT miscFlags = 0) const {
        const D3D11_TEXTURE2D_DESC desc = {kSide,
                                           kSide,
                                           1,
                                           1,
                                           kFormat,
                                           {1, 0},
                                           D3D11_USAGE_DEFAULT,
                                           D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE,
                                           0,
                                           miscFlags};
        ComPtr<ID3D11Texture2D> texture;
        Require(device->CreateTexture2D(&desc, nullptr, &texture));
        return texture;
    }

    // The area must lie inside the texture. The source pointer stands for the box's top left
    // corner, and as all its pixels are alike, a full texture's worth serves any area.
    void Fill(const ComPtr<ID3D11Texture2D>& texture, uint32_t pixel, RECT area = {0, 0, kSide, kSide}) const {
        const std::vector<uint32_t> pixels(kSide * kSide, pixel);
        const D3D11_BOX box = {UINT(area.left), UINT(area.top), 0, UINT(area.right), UINT(area.bottom), 1};
        context->UpdateSubresource(texture.Get(), 0, &box, pixels.data(), kSide * sizeof(uint32_t), 0);
    }

    // Copies one pixel to a staging texture and maps that. The copy is a read on the Direct3D 11
    // context like any other, so it can itself be blamed for a missing wait.
    uint32_t PixelAt(const ComPtr<ID3D11Texture2D>& texture, UINT x = 0, UINT y = 0) const {
        const D3D11_TEXTURE2D_DESC desc = {1, 1, 1, 1, kFormat, {1, 0}, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ};
        // The far edges of a box are exclusive, so this one holds a single pixel.
        const D3D11_BOX box = {x, y, 0, x + 1, y + 1, 1};
        ComPtr<ID3D11Texture2D> staging;
        D3D11_MAPPED_SUBRESOURCE mapped;
        Require(device->CreateTexture2D(&desc, nullptr, &staging));
        context->CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, texture.Get(), 0, &box);
        // Without the flag not to wait, Map returns after the copy above is done.
        Require(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped));
        const uint32_t pixel = *static_cast<uint32_t*>(mapped.pData);
        context->Unmap(staging.Get(), 0);
        return pixel;
    }

    // Just one misuse was recorded since the last look, and its text has these words.
    testing::AssertionResult Blamed(const std::string& words) {
        // Taking the record empties it. Two misuses at once fail the check as well, so a test has
        // to look after each step that it expects to be blamed.
        const std::vector<std::string> misuse = platform.TakeMisuse();
        if (misuse.size() == 1 && misuse[0].find(words) != std::string::npos)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "recorded: " << testing::PrintToString(misuse);
    }

    // Declared before the device and the context, so that it is in place when they are made and
    // outlives them.
    TestPlatform platform;
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
};

}  // namespace test

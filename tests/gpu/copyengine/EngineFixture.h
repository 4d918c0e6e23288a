/*
 * Creates a Direct3D 11 and a Direct3D 12 device and moves 70 x 40 pictures between the CPU and
 * textures on either, for tests of a copy engine. A test passes a Direct3D 11 texture to Engine,
 * which builds the engine on the same Direct3D 12 device, so resources from Texture12 and Upload
 * can be handed to it. Results come back through Read on the Direct3D 11 side, or through ToImage
 * from memory that the engine has mapped.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "gpu/copyengine/D3D12CopyEngine.h"
#include "tests/support/Images.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPlatform.h"

namespace test {

using namespace CopyEngine;
using tev::gfx::kSamePosition;

constexpr auto kDirect = D3D12_COMMAND_LIST_TYPE_DIRECT;
constexpr auto kCompute = D3D12_COMMAND_LIST_TYPE_COMPUTE;
constexpr auto kCopy = D3D12_COMMAND_LIST_TYPE_COPY;

// The two devices, and pictures of one size on both.
class EngineFixture : public testing::Test {
protected:
    static constexpr int kWidth = 70;  // rows that need padding
    static constexpr int kHeight = 40;
    // A row takes 70 * 4 = 280 bytes, and Direct3D 12 wants the rows of a buffer copy at multiples
    // of 256, hence 512.
    static constexpr UINT kPitch = 512;
    static constexpr RECT kWhole[] = {{0, 0, kWidth, kHeight}};
    static constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_B8G8R8A8_UNORM;
    static constexpr UINT kShared = D3D11_RESOURCE_MISC_SHARED | D3D11_RESOURCE_MISC_SHARED_NTHANDLE;

    // Throws instead of asserting, because gtest's fatal assertions cannot be used in a
    // constructor or in a function that returns a value.
    static void Check(HRESULT result) {
        if (FAILED(result))
            throw std::runtime_error(testing::PrintToString(result));
    }

    explicit EngineFixture(const standins::PlatformOptions& options = {}) : platform(options) {
        Check(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr,
                                0, D3D11_SDK_VERSION, &device11, nullptr, &context));
        Check(D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(&device12)));
    }

    // The image must be at least kWidth x kHeight, since the size comes from the constants and
    // only the pitch from the image.
    ComPtr<ID3D11Texture2D> Texture11(const Image& image, UINT miscFlags = kShared) const {
        const D3D11_TEXTURE2D_DESC desc = {
            kWidth, kHeight, 1, 1, kFormat, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET, 0, miscFlags};
        const D3D11_SUBRESOURCE_DATA data = {image.pixels.data(), image.Pitch(), 0};
        ComPtr<ID3D11Texture2D> texture;
        Check(device11->CreateTexture2D(&desc, &data, &texture));
        return texture;
    }

    // A render target of Direct3D 12's own, of the pictures' size.
    ComPtr<ID3D12Resource> Texture12(D3D12_RESOURCE_STATES state) const {
        const D3D12_HEAP_PROPERTIES heap = {.Type = D3D12_HEAP_TYPE_DEFAULT};
        const D3D12_RESOURCE_DESC desc = {D3D12_RESOURCE_DIMENSION_TEXTURE2D,
                                          0,
                                          kWidth,
                                          kHeight,
                                          1,
                                          1,
                                          kFormat,
                                          {1, 0},
                                          D3D12_TEXTURE_LAYOUT_UNKNOWN,
                                          D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET};
        ComPtr<ID3D12Resource> texture;
        Check(device12->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, state, nullptr,
                                                IID_PPV_ARGS(&texture)));
        return texture;
    }

    // On the immediate context, after whatever that has been told to wait for.
    Image Read(ID3D11Texture2D* texture) const {
        const D3D11_TEXTURE2D_DESC desc = {
            kWidth, kHeight, 1, 1, kFormat, {1, 0}, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0};
        ComPtr<ID3D11Texture2D> staging;
        Check(device11->CreateTexture2D(&desc, nullptr, &staging));
        context->CopyResource(staging.Get(), texture);
        D3D11_MAPPED_SUBRESOURCE mapped;
        // With no flag against waiting, this blocks until the GPU has made the copy, so no fence
        // is needed here.
        Check(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped));
        const Image image = ToImage({mapped.pData, mapped.RowPitch});
        context->Unmap(staging.Get(), 0);
        return image;
    }

    static Image ToImage(const MappedDestination& mapped) {
        Image image(kWidth, kHeight);
        // Row by row, because the two pitches differ: 512 in an engine's buffer against 280 in the
        // image.
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&image.At(0, y), static_cast<const char*>(mapped.data) + y * mapped.rowPitch, image.Pitch());
        return image;
    }

    // In the layout that an engine assumes when it is given none.
    ComPtr<ID3D12Resource> Upload(const Image& image) const {
        const D3D12_HEAP_PROPERTIES heap = {.Type = D3D12_HEAP_TYPE_UPLOAD};
        const D3D12_RESOURCE_DESC desc = {
            D3D12_RESOURCE_DIMENSION_BUFFER, 0, kPitch * kHeight, 1, 1, 1, DXGI_FORMAT_UNKNOWN, {1, 0},
            D3D12_TEXTURE_LAYOUT_ROW_MAJOR};
        ComPtr<ID3D12Resource> buffer;
        // Buffers on an upload heap have to start in GENERIC_READ.
        Check(device12->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_GENERIC_READ,
                                                nullptr, IID_PPV_ARGS(&buffer)));
        void* data = nullptr;
        Check(buffer->Map(0, nullptr, &data));
        // Goes by the image's own size, so a 30 x 20 picture fits too; the buffer has room for 40
        // rows of at most 128 pixels.
        for (int y = 0; y < image.height; ++y)
            std::memcpy(static_cast<char*>(data) + y * kPitch, &image.pixels[y * image.width], image.Pitch());
        buffer->Unmap(0, nullptr);
        return buffer;
    }

    std::unique_ptr<D3D12CopyEngine> Engine(ID3D11Texture2D* destination,
                                            CopyEngineBehaviour flags = CopyEngineBehaviour::Default,
                                            const D3DCommandSettings& settings = {}) const {
        auto engine = std::make_unique<D3D12CopyEngine>(D3D12CopyEngineParams{.device = device12});
        // Success of Init is not enough: an engine that works without Direct3D 12 is refused too,
        // so that no test passes on the wrong path.
        if (!engine->Init("Test", device11.Get(), destination, flags, &settings) || !engine->IsUsingD3D12())
            throw std::runtime_error("the engine is not on Direct3D 12");
        engine->RegisterDestination("Destination");
        return engine;
    }

    // Members are destroyed in reverse order, so the devices are released while the log and the
    // platform still exist.
    TestPlatform platform;
    LogCapture log;
    ComPtr<ID3D11Device> device11;
    ComPtr<ID3D11DeviceContext> context;
    ComPtr<ID3D12Device> device12;
};

}  // namespace test

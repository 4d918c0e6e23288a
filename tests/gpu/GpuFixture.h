/*
 * Sets up a Direct3D 11 device on a test platform and gives tests the means to turn images into
 * textures, open windows with swap chains, and read textures back. A test usually makes its
 * textures from images, lets the code under test work on them through the shared device, and
 * compares the result of Read with an expected image. Setup errors are thrown as exceptions, so
 * the helpers can return their results directly.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "core/util/Handles.h"
#include "gpu/D3D11Lvb.h"
#include "gpu/D3D11SwapChains.h"
#include "gpu/copyengine/D3D12CopyEngine.h"
#include "gpu/upload/D3D11TextureMap.h"
#include "tests/support/Images.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPlatform.h"

namespace test {

using namespace tev::gfx;
using Option = D3D11Lvb::Option;
using State = D3D11Lvb::State;

// A Direct3D 11 device on the stand-in platform, and textures to and from images.
class GpuFixture : public testing::Test {
protected:
    static constexpr DXGI_FORMAT kFormat = DXGI_FORMAT_B8G8R8A8_UNORM;

    static void Check(HRESULT result) {
        // Throws because a fatal GoogleTest assertion can be used only in functions returning
        // void, and this also serves the constructor and helpers that return values.
        if (FAILED(result))
            throw std::runtime_error(testing::PrintToString(result));
    }

    explicit GpuFixture(const standins::PlatformOptions& options = {}) : platform(options) {
        Check(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr,
                                0, D3D11_SDK_VERSION, &device, nullptr, &context));
    }

    ComPtr<ID3D11Texture2D> Texture(const Image& image) const {
        const D3D11_TEXTURE2D_DESC desc = {
            .Width = static_cast<UINT>(image.width),
            .Height = static_cast<UINT>(image.height),
            .MipLevels = 1,
            .ArraySize = 1,
            .Format = kFormat,
            .SampleDesc = {1, 0},
            .BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE,
            .MiscFlags = D3D11_RESOURCE_MISC_SHARED | D3D11_RESOURCE_MISC_SHARED_NTHANDLE};
        // Direct3D copies the initial data during creation, so the image may be a temporary.
        const D3D11_SUBRESOURCE_DATA data = {image.pixels.data(), image.Pitch(), 0};
        ComPtr<ID3D11Texture2D> texture;
        Check(device->CreateTexture2D(&desc, &data, &texture));
        return texture;
    }

    // An engine on Direct3D 12 that copies into the texture.
    std::shared_ptr<CopyEngine::D3D12CopyEngine> D3D12Engine(ID3D11Texture2D* destination) const {
        auto engine = std::make_shared<CopyEngine::D3D12CopyEngine>();
        // A successful Init is not enough: an engine that does not use Direct3D 12 is refused too,
        // so a test cannot pass on another path unnoticed.
        if (!engine->Init("Test", device.Get(), destination, CopyEngine::CopyEngineBehaviour::Default) ||
            !engine->IsUsingD3D12())
            throw std::runtime_error("the engine is not on Direct3D 12");
        engine->RegisterDestination("Destination");
        return engine;
    }

    struct Window {
        // Declared before the swap chain and so destroyed after it: the chain is released while
        // its window still exists.
        UniqueHandleOf<HWND, DestroyWindow> handle;
        ComPtr<IDXGISwapChain1> swapChain;
    };

    // A window at that place on the screen, with a flip swap chain that shows what a frame buffer in bypass draws.
    Window OpenWindow(D3D11Lvb& lvb, const RECT& rect) const {
        ComPtr<IDXGIFactory2> factory;
        Check(CreateDXGIFactory1(IID_PPV_ARGS(&factory)));
        Window window;
        window.handle.reset(CreateWindowW(L"static", L"", WS_POPUP | WS_VISIBLE, rect.left, rect.top, Width(rect),
                                          Height(rect), nullptr, nullptr, nullptr, nullptr));
        // Width and height stay zero, which makes the swap chain take the window's size. The flip
        // model needs at least two buffers and no multisampling.
        const DXGI_SWAP_CHAIN_DESC1 desc = {.Format = kFormat,
                                            .SampleDesc = {1, 0},
                                            .BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT,
                                            .BufferCount = 2,
                                            .SwapEffect = DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL};
        Check(factory->CreateSwapChainForHwnd(device.Get(), window.handle.get(), &desc, nullptr, nullptr,
                                              &window.swapChain));
        lvb.GetSwapChains()->Set(rect, window.swapChain.Get());
        return window;
    }

    // What the immediate context has been given so far.
    Image Read(ID3D11Texture2D* texture) const {
        const standins::Unobserved unobserved;
        D3D11_TEXTURE2D_DESC desc;
        texture->GetDesc(&desc);
        // The size is read from the old description before it is overwritten. A staging texture
        // takes no bind flags and needs CPU read access to be mapped.
        desc = {desc.Width, desc.Height, 1, 1, kFormat, {1, 0}, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0};
        ComPtr<ID3D11Texture2D> staging;
        Check(device->CreateTexture2D(&desc, nullptr, &staging));
        context->CopyResource(staging.Get(), texture);
        const D3D11TextureMap mapping(context.Get(), staging.Get(), D3D11_MAP_READ);
        Image image(desc.Width, desc.Height);
        // Copied row by row, because the rows of a mapped texture may be further apart than those
        // of the image.
        for (int y = 0; y < image.height; ++y)
            std::memcpy(&image.At(0, y), mapping.Pixels().At(0, y), image.Pitch());
        return image;
    }

    // Declared first, so it exists before the device is created and is destroyed only after the
    // device and the context are released.
    TestPlatform platform;
    LogCapture log;
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
};

}  // namespace test

// The Direct2D fills of the overlays, on Wine's Direct3D 11, against the blend worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/Rect.h"
#include "present/overlays/TextRenderer.h"

namespace tev::gfx {
namespace {

constexpr int kSide = 32;
constexpr uint32_t kWhite = 0xFFFFFFFF;

class TextRendererFills : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_HRESULT_SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                                                   D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr, 0, D3D11_SDK_VERSION,
                                                   &device_, nullptr, &immediate_));
    }

    ComPtr<ID3D11Texture2D> WhiteTexture() {
        const std::vector<uint32_t> white(kSide * kSide, kWhite);
        const D3D11_TEXTURE2D_DESC desc = {kSide,
                                           kSide,
                                           1,
                                           1,
                                           DXGI_FORMAT_B8G8R8A8_UNORM,
                                           {1},
                                           D3D11_USAGE_DEFAULT,
                                           D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE};
        const D3D11_SUBRESOURCE_DATA content = {white.data(), kSide * 4};
        ComPtr<ID3D11Texture2D> texture;
        EXPECT_HRESULT_SUCCEEDED(device_->CreateTexture2D(&desc, &content, &texture));
        return texture;
    }

    // The blue channel at (x, y).
    int BlueAt(ID3D11Texture2D* texture, int x, int y) {
        D3D11_TEXTURE2D_DESC desc;
        texture->GetDesc(&desc);
        desc.Usage = D3D11_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        ComPtr<ID3D11Texture2D> staging;
        EXPECT_HRESULT_SUCCEEDED(device_->CreateTexture2D(&desc, nullptr, &staging));
        immediate_->CopyResource(staging.Get(), texture);
        D3D11_MAPPED_SUBRESOURCE mapped;
        EXPECT_HRESULT_SUCCEEDED(immediate_->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped));
        uint32_t pixel = 0;
        std::memcpy(&pixel, static_cast<const char*>(mapped.pData) + size_t{mapped.RowPitch} * y + size_t{4} * x, 4);
        immediate_->Unmap(staging.Get(), 0);
        return static_cast<int>(pixel & 0xFF);
    }

    // Grey 11 at `opacity` over `below`.
    static int Over(int below, float opacity) { return static_cast<int>(11 * opacity + below * (1 - opacity) + 0.5f); }

    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> immediate_;
    TextRenderer renderer_;
};

// The brushes are kept, so each fill must give its own opacity; and a new target must get brushes of its own.
TEST_F(TextRendererFills, EachFillHasItsOwnOpacityOnEveryTarget) {
    const RECT left = {0, 0, 8, 8};
    const RECT right = {16, 0, 24, 8};
    // Both rounds' targets live to the end, so that the second cannot be made where the first was.
    ComPtr<ID3D11Texture2D> textures[2];
    ComPtr<ID2D1RenderTarget> targets[2];
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ID3D11Texture2D* const texture = (textures[round] = WhiteTexture()).Get();
        ID2D1RenderTarget* const target = (targets[round] = renderer_.CreateD2DRenderTarget(texture)).Get();
        ASSERT_TRUE(target);
        ASSERT_TRUE(renderer_.DrawTransperancy(target, {&left, 1}, 0.5f));
        ASSERT_TRUE(renderer_.DrawTransperancy(target, {&left, 1}, 0.2f));
        ASSERT_TRUE(renderer_.DrawInstrumentation(target, {}, right));
        EXPECT_NEAR(BlueAt(texture, 3, 3), Over(Over(255, 0.5f), 0.2f), 1);
        EXPECT_NEAR(BlueAt(texture, 19, 3), Over(255, 0.3f), 1);
        EXPECT_EQ(BlueAt(texture, 12, 3), 255);
    }
}

TEST_F(TextRendererFills, NothingIsMadeWithoutATexture) {
    EXPECT_FALSE(renderer_.CreateD2DRenderTarget(nullptr));
    EXPECT_FALSE(renderer_.DrawTransperancy(nullptr, {}, 0.5f));
}

}  // namespace
}  // namespace tev::gfx

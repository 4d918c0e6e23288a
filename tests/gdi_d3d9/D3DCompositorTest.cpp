#include "gdi_d3d9/d3d9/D3D9Device.h"
#include "gdi_d3d9/d3d9/D3DCompositor.h"
#include "gdi_d3d9/d3d9/MirroredTexture.h"
#include "tests/support/Images.h"

namespace test {
namespace {

using namespace tev::gfx;
using enum D3DCompositor::Composition;

// Odd sizes, where being half a pixel off shows.
constexpr int kWidth = 123;
constexpr int kHeight = 77;

class Compositor : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(holder.Initialize(nullptr, kWidth, kHeight));
        device = holder.Get();
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->GetRenderTarget(0, &backBuffer);
        lvb = TextureOf(picture);
        layerTexture = TextureOf(layer);
        compositor = D3DCompositor::Create(*device, lvb);
        ASSERT_TRUE(compositor);
    }

    D3D9Texture TextureOf(const Image& image) const {
        const D3D9Texture gpu = WithSurface("", holder.CreateTexture(kWidth, kHeight, nullptr));
        MirroredTexture both(*device, gpu, WithSurface("", CreateSystemTexture("", *device, kWidth, kHeight)), kWidth,
                             kHeight);
        EXPECT_TRUE(both.Load("", {image.pixels.data(), D3DFMT_A8R8G8B8, image.Pitch()},
                              {image.Bounds(), image.Bounds()}, gpu));
        return gpu;
    }

    Image PixelsOf(const ComPtr<IDirect3DSurface9>& surface) const {
        Image image(kWidth, kHeight);
        EXPECT_TRUE(D3D9Reader(*device, *surface.Get()).ReadInto("", image.Bounds(), image.pixels.data()));
        return image;
    }

    static Image WithEveryAlpha(Image image) {
        for (size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] |= i % 256 << 24;
        return image;
    }

    Image Blended() const {
        Image blended(kWidth, kHeight);
        for (size_t i = 0; i < blended.pixels.size(); ++i) {
            const uint32_t alpha = layer.pixels[i] >> 24;
            for (const int shift : {0, 8, 16}) {
                const uint32_t over = layer.pixels[i] >> shift & 0xFF;
                const uint32_t under = picture.pixels[i] >> shift & 0xFF;
                blended.pixels[i] |= (over * alpha + under * (255 - alpha) + 127) / 255 << shift;
            }
        }
        return blended;
    }

    const Image picture = Noise(kWidth, kHeight, 1);
    const Image layer = WithEveryAlpha(Noise(kWidth, kHeight, 2));
    D3D9Device holder;
    IDirect3DDevice9* device = nullptr;
    ComPtr<IDirect3DSurface9> backBuffer;
    D3D9Texture lvb;
    D3D9Texture layerTexture;
    std::unique_ptr<D3DCompositor> compositor;
};

TEST_F(Compositor, DrawsOneOrTwoTexturesOnTheRenderTarget) {
    EXPECT_TRUE(compositor->Compose(layerTexture.texture.Get(), LvbToTarget));
    EXPECT_TRUE(SameImage(PixelsOf(backBuffer), Blended(), 1));
    EXPECT_TRUE(compositor->Compose(nullptr, LvbToTarget));
    EXPECT_TRUE(SameImage(PixelsOf(backBuffer), picture));
    EXPECT_TRUE(SameImage(PixelsOf(lvb.surface), picture));
}

TEST_F(Compositor, BlendsTheTextLayerIntoTheLvbAndPutsTheStateBack) {
    EXPECT_TRUE(compositor->Compose(layerTexture.texture.Get(), LltToLvb));
    EXPECT_TRUE(SameImage(PixelsOf(lvb.surface), Blended(), 1));
    EXPECT_TRUE(compositor->Compose(nullptr, LvbToTarget));
    EXPECT_TRUE(SameImage(PixelsOf(backBuffer), PixelsOf(lvb.surface)));
}

}  // namespace
}  // namespace test

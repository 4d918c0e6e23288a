/*
 * Exercises GfxD3DXLoadSurfaceFromMemory on a real Direct3D 9 surface of 8 by 4 pixels, and the
 * matrix helpers on plain numbers. The fixture supplies the device, a palette and surfaces filled
 * with one known background. A test calls the loader, builds the expected picture by hand and
 * compares it with the pixels read back, so a stray write shows as well as a missing one. Refusals
 * are told apart by the line they log, so the log is cleared before each of those calls.
 */
#include "gdi_d3d9/d3d9/D3DXHelpers.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/Images.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RealD3D9.h"

namespace tev::gfx {
namespace {

using namespace test;

class LoadSurface : public testing::Test {
protected:
    // The alpha of 0x11 is neither 0 nor 0xFF, so an alpha that was kept can be told from one that
    // was written.
    static constexpr Pixel kBackground = 0x11223344;
    static constexpr RECT kPlace = {2, 1, 4, 2};

    ComPtr<IDirect3DSurface9> NewSurface() const { return d3d9_.RenderTarget(8, 4, kBackground); }

    RealD3D9 d3d9_;
    LogCapture log_;
    // The fourth byte, 0xEE, is expected nowhere in the result: a palette entry gives colour but
    // no alpha.
    const _QWPaletteEntry palette_[2] = {{1, 2, 3, 0xEE}, {4, 5, 6, 0xEE}};
};

TEST_F(LoadSurface, ConvertsEachFormatAndTakesAlphaFromTheKeyOrKeepsIt) {
    // Rows are little-endian. In R5G6B5, 0x21 0x08 is 0x0821, so red, green and blue are 1 each
    // and widen to 0x08, 0x04 and 0x08, while a full field widens to 0xFF.
    const struct {
        D3DFORMAT format;
        std::vector<uint8_t> row;  // of three pixels, the first of which is left out
        Pixel second, third;
    } cases[] = {
        {D3DFMT_P8, {0, 1, 0}, 0x040506, 0x010203},
        {D3DFMT_R5G6B5, {0, 0, 0xFF, 0xFF, 0x21, 0x08}, 0xFFFFFF, 0x080408},
        {D3DFMT_X1R5G5B5, {0, 0, 0x00, 0xFC, 0x21, 0x04}, 0xFF0000, 0x080808},
        {D3DFMT_R8G8B8, {0, 0, 0, 1, 2, 3, 4, 5, 6}, 0x030201, 0x060504},
        {D3DFMT_A8R8G8B8, {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, 0x04030201, 0x08070605},
    };
    for (const auto& [format, row, second, third] : cases) {
        for (const D3DCOLOR key : {0u, 0xFF000000}) {
            constexpr uint32_t kPitch = 13;
            constexpr RECT kSource = {1, 1, 3, 2};
            // The buffer ends with the last pixel of row 1, short of a full pitch, so the loader
            // may not count on a whole last row.
            const GuardedBuffer bits(kPitch + row.size());
            std::ranges::copy(row, bits.data() + kPitch);
            const auto surface = NewSurface();
            ASSERT_EQ(GfxD3DXLoadSurfaceFromMemory(surface.Get(), nullptr, &kPlace, bits.data(), format, kPitch,
                                                   palette_, &kSource, key),
                      S_OK);

            // For A8R8G8B8 the expected pixels already hold the source's alpha. Otherwise a key of
            // 0xFF000000 gives alpha 0xFF, and a key of 0 keeps the background's 0x11.
            const Pixel alpha = format == D3DFMT_A8R8G8B8 ? 0 : key ? key : kBackground & 0xFF000000;
            Image expected(8, 4, kBackground);
            expected.At(2, 1) = second | alpha;
            expected.At(3, 1) = third | alpha;
            EXPECT_EQ(RealD3D9::Read(surface.Get()).pixels, expected.pixels) << format << ", key " << key;
        }
    }
}

TEST_F(LoadSurface, WritesOnlyWhereBothRectanglesReach) {
    const Image source = Noise(6, 3, 1);
    // First a place of 2 by 1 limits a source of 6 by 3, then a part of 2 by 1 limits a place of 6
    // by 3. Both write the same two pixels, unscaled.
    for (const auto& [place, part] : {std::pair{kPlace, source.Bounds()}, {RECT{2, 1, 8, 4}, RECT{0, 0, 2, 1}}}) {
        const auto surface = NewSurface();
        ASSERT_EQ(GfxD3DXLoadSurfaceFromMemory(surface.Get(), nullptr, &place, source.pixels.data(), D3DFMT_X8R8G8B8,
                                               source.Pitch(), nullptr, &part, 0xFF000000),
                  S_OK);
        Image expected(8, 4, kBackground);
        expected.Paste(source.Crop({0, 0, 2, 1}), 2, 1);
        EXPECT_EQ(RealD3D9::Read(surface.Get()).pixels, expected.pixels);
    }
}

TEST_F(LoadSurface, RefusesWhatItCannotDoAndLeavesTheSurfaceAlone) {
    const auto surface = NewSurface();
    ComPtr<IDirect3DSurface9> shallow;
    Require(d3d9_.device->CreateOffscreenPlainSurface(8, 4, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &shallow, nullptr));
    const uint32_t bits[2] = {};
    // Apart from the null surface the defaults make a valid call, so a case names a surface and
    // the one thing that it spoils.
    struct Call {
        const char* line;
        IDirect3DSurface9* surface = nullptr;
        D3DFORMAT format = D3DFMT_X8R8G8B8;
        D3DCOLOR key = 0xFF000000;
        const _QWPaletteEntry* destinationPalette = nullptr;
        RECT place = kPlace;
        RECT part = {0, 0, 2, 1};
    };
    // The last place, {7, 3, 9, 4}, ends one column past the surface's width of 8, which is left
    // to LockRect to refuse.
    const Call calls[] = {
        {.line = "Dest surface or SrcMemory is NULL."},
        {.line = "does not support destination Palette.", .surface = surface.Get(), .destinationPalette = palette_},
        {.line = "Does not support color key.", .surface = surface.Get(), .key = 0x00000100},
        {.line = "source Palette is nullptr.", .surface = surface.Get(), .format = D3DFMT_P8},
        {.line = "ColorConvertRgbToRgb failed", .surface = surface.Get(), .format = D3DFMT_A4R4G4B4},
        {.line = "ColorConvertRgbToRgb failed", .surface = shallow.Get(), .format = D3DFMT_R5G6B5},
        {.line = "ColorConvertRgbToRgb failed", .surface = surface.Get(), .part = {-1, 0, 1, 1}},
        {.line = "pDestSurface::LockRect", .surface = surface.Get(), .place = {7, 3, 9, 4}},
    };
    for (const Call& call : calls) {
        log_.Clear();
        EXPECT_TRUE(FAILED(GfxD3DXLoadSurfaceFromMemory(call.surface, call.destinationPalette, &call.place, bits,
                                                        call.format, sizeof(bits), nullptr, &call.part, call.key)));
        EXPECT_TRUE(log_.Has(call.line));
    }
    EXPECT_EQ(RealD3D9::Read(surface.Get()), Image(8, 4, kBackground));
}

TEST(Matrices, TheProjectionOnlyScales) {
    const auto elements = [](const D3DMATRIX& matrix) { return std::bit_cast<std::array<float, 16>>(matrix); };
    EXPECT_EQ(elements(MatrixOrthoProjection(2, 2, 0, 1)), elements(MatrixIdentity()));
    // The scales are 2 / 8, 2 / 4 and 1 / (9 - 1). The near plane of 1 adds no offset: the last
    // row stays 0, 0, 0, 1.
    EXPECT_EQ(elements(MatrixOrthoProjection(8, 4, 1, 9)),
              (std::array<float, 16>{0.25, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.125, 0, 0, 0, 0, 1}));
}

}  // namespace
}  // namespace tev::gfx

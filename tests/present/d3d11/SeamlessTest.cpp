#include "tests/support/D3D11Modes.h"

namespace test {

INSTANTIATE_SCENARIOS(Seamless, In(kPlain), In(kDirect3D12), In(kBypass));

namespace {

constexpr RECT kPlace = RectAt(30, 20, 120, 80);
constexpr POINT kCorner = {kPlace.left, kPlace.top};

// One seamless window that shows a surface of its own.
class OwnSurface : public InMode {
protected:
    void Open(bool alpha, bool composition = true) {
        Prepare();
        env->registry.SetUser(L"UseDirectComposition", composition);
        Start();
        session->SetSeamless(true);
        window = session->host.seamless.Open(kPlace, kPlace);
        surface = &session->CreateSurface(1, own.width, own.height);
        surface->SetTargetHandle(false, window);

        for (Pixel& pixel : own.pixels)
            pixel |= 0xFF000000;
        own.At(0, 0) = 0x80402010;
        _QWBitmapInfo info = own.Info();
        info.flags = alpha ? _QWBitmapInfo::kHasAlpha : 0;
        ASSERT_TRUE(surface->CmdBitBlt(nullptr, nullptr, {}, 0, nullptr, &info, own.pixels.data(), own.Pitch(),
                                       kSourceCopy, nullptr, nullptr));
        EndFrame();
    }

    void Change() {
        const RECT rect = RectAt(10 + 7 * ++changes, 30, 20, 10);
        own.Fill(rect, 0x203040 * changes);
        ASSERT_TRUE(DrawFill(*surface, rect, 0x203040 * changes));
        EndFrame();
    }

    // All but the first row, with its translucent pixel.
    testing::AssertionResult Shows(const Image& image, int tolerance = 0) const {
        return ScreenShows(image.Crop({0, 1, image.width, image.height}), {kCorner.x, kCorner.y + 1}, tolerance);
    }

    HWND window = nullptr;
    tev::gfx::GfxSurface* surface = nullptr;
    Image own = Noise(120, 80, 9);
    int changes = 0;
};

TEST_P(OwnSurface, WithAlphaItIsComposedAndStretchedWhileTheSizesDiffer) {
    Open(true);
    ASSERT_TRUE(LastSwapChain().composition);
    const HWND child = LastSwapChain().window;
    EXPECT_EQ(GetParent(child), window);
    EXPECT_TRUE(Shows(own));
    EXPECT_EQ(env->platform->PresentedPixels(child).at(0), 0x80402010);

    // The commit must come even in a frame that changes nothing in this window.
    session->host.seamless.Move(window, kPlace, RectAt(kPlace.left, kPlace.top, 150, 120));
    for (int frame = 0; frame < 3; ++frame) {
        Fill({0, 0, 2, 2}, frame);
        EndFrame();
    }
    EXPECT_EQ(LastSwapChain().scaleX, 1.25f);
    EXPECT_EQ(LastSwapChain().scaleY, 1.5f);

    session->host.seamless.Move(window, kPlace, kPlace);
    Change();
    EXPECT_EQ(LastSwapChain().scaleX, 1);
    EXPECT_EQ(LastSwapChain().scaleY, 1);
    EXPECT_TRUE(Shows(own));
    EXPECT_EQ(LastSwapChain().dirtyRects, std::vector<RECT>{RectAt(17, 30, 20, 10)});

    session->DestroySurface(*surface);
    EXPECT_FALSE(IsWindow(child));
}

TEST_P(OwnSurface, WithCompositionOffItIsShownInTheApplicationWindow) {
    Open(true, false);
    EXPECT_FALSE(LastSwapChain().composition);
    EXPECT_EQ(LastSwapChain().window, window);
    Change();
    EXPECT_TRUE(Shows(own));
}

TEST_P(OwnSurface, ItIsDimmedByTheShaderAlsoAcrossAResize) {
    Open(false);
    session->Context().SetDimSettings(1, 40);
    for (int frame = 0; frame < 3; ++frame) {
        Change();
        ASSERT_TRUE(Shows(Dimmed(own, 40), kDimTolerance));
    }
    // The buffers can be resized only when the shader has let go of them.
    for (const RECT& place : {RectAt(kPlace.left, kPlace.top, 100, 60), kPlace}) {
        session->host.seamless.Move(window, place, place);
        Change();
        EXPECT_EQ(LastSwapChain().width, static_cast<uint32_t>(place.right - place.left));
    }
    EXPECT_EQ(env->platform->CallCount("ResizeBuffers"), 2u);
    EXPECT_TRUE(Shows(Dimmed(own, 40), kDimTolerance));

    session->Context().SetDimSettings(0, 0);
    Change();
    EXPECT_TRUE(Shows(own));
}

TEST_P(OwnSurface, BuffersThatCannotBeResizedAreReplaced) {
    Open(true);
    env->platform->FailCall("ResizeBuffers", E_OUTOFMEMORY);
    const RECT smaller = RectAt(kPlace.left, kPlace.top, 100, 60);
    session->host.seamless.Move(window, smaller, smaller);
    Change();
    EXPECT_EQ(SwapChainCount(), 1u);
    EXPECT_EQ(LastSwapChain().width, 100u);
    EXPECT_TRUE(Shows(own.Crop({0, 0, 100, 60})));
}

// As in the windows of the LVB outside seamless mode: a window of the LVB, shown on the application window, and one of
// a surface of its own, composed because the host drew with alpha there. Composition swap chains are the stand-ins'
// alone: Wine has none.
TEST_P(OwnSurface, TenBitColourIsShownAsHdr10InEitherForm) {
    Prepare({.vendorId = 0x1002});  // which gets 10-bit textures, not floating-point ones
    env->registry.SetUser(L"UseDirectComposition", 1);
    Start([](SessionOptions& options) { options.colorMode = Colorspace10Bit; });
    session->SetSeamless(true);
    const HWND lvbWindow = session->host.seamless.Open(RectAt(200, 100, 40, 30), RectAt(200, 100, 40, 30));
    Fill(picture.Bounds(), 0xFF00FF);
    EndFrame();
    window = session->host.seamless.Open(kPlace, kPlace);
    surface = &session->CreateSurface(1, own.width, own.height);
    surface->SetTargetHandle(false, window);
    _QWBitmapInfo info = own.Info();
    info.flags = _QWBitmapInfo::kHasAlpha;
    // A 10-bit surface takes no bitmap; what marks it as one with alpha is that the host sent one.
    EXPECT_FALSE(surface->CmdBitBlt(nullptr, nullptr, {}, 0, nullptr, &info, own.pixels.data(), own.Pitch(),
                                    kSourceCopy, nullptr, nullptr));
    ASSERT_TRUE(DrawFill(*surface, own.Bounds(), 0xFF00FF));
    EndFrame();

    std::vector<bool> composed;
    for (const standins::SwapChainInfo& chain : env->platform->SwapChains()) {
        if (chain.window != lvbWindow && GetParent(chain.window) != window)
            continue;
        SCOPED_TRACE(chain.composition ? "composed" : "in the window");
        composed.push_back(chain.composition);
        EXPECT_EQ(chain.format, DXGI_FORMAT_R10G10B10A2_UNORM);
        EXPECT_EQ(chain.colorSpace, DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020);
        EXPECT_EQ(env->platform->PresentedPixels(chain.window).at(0) & 0x3FFFFFFF, 0x3FF003FFu);
    }
    EXPECT_EQ(composed, (std::vector<bool>{false, true}));
}

INSTANTIATE_TEST_SUITE_P(, OwnSurface, testing::Values(kPlain, kQueues), testing::PrintToStringParamName());

}  // namespace
}  // namespace test

#include "standins/kelvor/Control.h"
#include "standins/kelvor/Frame.h"
#include "tests/gdi_d3d9/SurfaceTesting.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Registry.h"
#include "tests/support/TestPlatform.h"

namespace test {
namespace {

using namespace tev::gfx;

const SessionOptions kD3D9 = {.renderer = RendererType::D3D9, .profile = 3};

TEST(D3D9Surface, CopiesOnlyPlainlyAndFillsTheBoxOfAClipRegion) {
    TestPlatform platform;
    Session session(kD3D9);
    GfxSurface& surface = session.Primary();
    const Image image = Noise(8, 8, 1);
    const _QWBitmapInfo info = image.Info();
    EXPECT_FALSE(surface.CmdBitBlt({}, {}, {}, 0, {}, &info, image.pixels.data(), image.Pitch(), 0x66, {}, {}));
    EXPECT_TRUE(surface.GetDirtyRects().empty());

    const RECT corner[] = {{10, 10, 90, 20}, {10, 20, 20, 90}};
    const RECT rect = {0, 0, 50, 60};
    const _QWColor color = ColorOf(0x804020);
    EXPECT_TRUE(surface.CmdChangeComplexClipRegion(2, corner));
    EXPECT_TRUE(surface.CmdSolidFill(&rect, &color, 1, nullptr));
    EXPECT_TRUE(Scroll(surface, {0, 0, 100, 100}, {100, 0}));
    EXPECT_EQ(platform.CallCount("GetRenderTargetData"), 0u) << "without GDI nothing is read back";
    Image expected(320, 240);
    expected.Fill({10, 10, 50, 60}, 0x804020);
    expected.Fill({110, 10, 150, 60}, 0x804020);
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
}

TEST(D3D9Surface, ScrollsASurfaceLargerThanTheSessionAndBlitsFromItself) {
    TestPlatform platform;
    Session session(kD3D9);
    GfxSurface& surface = session.CreateSurface(1, 500, 300);
    Image expected = Noise(500, 300, 1);
    EXPECT_TRUE(DrawImage(surface, expected, 0, 0));
    EXPECT_TRUE(Scroll(surface, {0, 10, 500, 300}, {}));
    expected.Paste(expected.Crop({0, 10, 500, 300}), 0, 0);
    EXPECT_TRUE(BlitSurface(surface, {5, 5}, surface, {0, 0, 40, 40}));
    expected.Paste(expected.Crop({0, 0, 40, 40}), 5, 5);
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
}

TEST(D3D9Surface, AFailedCallFailsTheCommandAndNothingElse) {
    TestPlatform platform;
    Session session(kD3D9);
    GfxSurface& surface = session.Primary();
    const Image picture = Noise(320, 240, 1);
    EXPECT_TRUE(DrawImage(surface, picture, 0, 0));

    const auto line = [&] { return DrawLine(surface, {{0, 5}, {50, 5}}, 0xFFFFFF); };
    const sample::Owned<GfxBitmap> bitmap(surface.CreateGfxBitmap());
    std::vector<Pixel> copy(321 * 240);
    const auto copyWithPitch = [&](uint32_t pitch) {
        return [&, pitch] { return bitmap->CopyBitmap({}, nullptr, copy.data(), pitch, true); };
    };
    const struct {
        const char* call;
        std::function<bool()> command;
        const char* message;
    } cases[] = {
        {"GetRenderTargetData", line, "LPDIRECT3DDEVICE9::GetRenderTargetData"},
        {"GetDC", line, "IDirect3DSurface9::GetDC"},
        {"UpdateSurface", line, "from SM to LLT"},
        {"UpdateSurface", [&] { return DrawImage(surface, Noise(9, 9, 2), 0, 0); }, "from SM to LLT"},
        {"ColorFill", [&] { return DrawFill(surface, {0, 0, 9, 9}, 0); }, "LPDIRECT3DDEVICE9::ColorFill"},
        {"StretchRect", [&] { return Scroll(surface, {1, 2, 3, 4}, {}); }, "  SrcRect = {1, 2, 3, 4}, DestRect"},
        {"CreateTexture", [&] { return session.Renderer().CreateSurface(1, 9, 9) != nullptr; }, "CreateOSSTexture"},
        {"StretchRect", copyWithPitch(320 * 4),
         "CopyBitmapUsingGetRenderTargetData :: LPDIRECT3DDEVICE9::StretchRect from lvb texture to destination texture "
         "Failed."},
        {"StretchRect", copyWithPitch(321 * 4),
         "CopyBitmapUsingLockRect :: LPDIRECT3DDEVICE9::StretchRect from staging to destination Failed."},
    };
    for (const auto& failure : cases) {
        const LogCapture log;
        platform.FailCall(failure.call);
        EXPECT_FALSE(failure.command()) << failure.call;
        EXPECT_TRUE(log.Has(failure.message));
        platform.ClearFaults();
    }

    // Transparent text without glyphs uploads what GDI has of the picture.
    _QWTextOut nothing = {.box = picture.Bounds()};
    EXPECT_TRUE(surface.CmdTextOut(&nothing));
    EXPECT_TRUE(SameImage(ReadBack(surface), picture));
    const auto* hostPixels = static_cast<const Pixel*>(session.host.graphics.Shadow()->bitmap->bits);
    EXPECT_EQ(std::count(hostPixels, hostPixels + 320 * 240, 0u), 320 * 240) << "the host's own context was drawn on";
}

TEST(D3D9Renderer, FlushesOnlyItsOwnSurfacesAndOnlyWhenDue) {
    TestPlatform platform;
    Session session(kD3D9);
    const auto presents = [&] { return platform.GetCounters().presents; };
    EXPECT_EQ(session.Renderer().Flush(false, nullptr, nullptr), RenderResult::NothingToFlush);
    EXPECT_EQ(session.EndFrame(), RenderResult::Done);
    EXPECT_TRUE(DrawFill(session.Primary(), {0, 0, 9, 9}, 0xFF));
    EXPECT_EQ(session.Repaint({0, 0, 9, 9}), RenderResult::Done);
    EXPECT_EQ(presents(), 0u);

    platform.FailCall("BeginScene", E_FAIL, standins::kOnce);
    EXPECT_EQ(session.Renderer().Flush(false, nullptr, &session.Primary()), RenderResult::StepFailed);
    EXPECT_EQ(session.EndFrame(), RenderResult::Done);
    EXPECT_EQ(session.Repaint({0, 0, 9, 9}), RenderResult::Done);
    EXPECT_EQ(presents(), 2u);
}

// Before a present the LVB is prepared: on the hybrid device the shared LVB is flushed each time, otherwise it is
// composed, but not for a repaint nor while seamless windows show surfaces of their own. A frame fails when its
// preparation does, unless it shows bound surfaces; a repaint presents in any case.
TEST(D3D9Renderer, AFrameFailsWithThePreparationOfTheLvbOnlyWhenItShowsNoBoundSurface) {
    using enum RendererType;
    const struct {
        const char* what;
        RendererType renderer;
        bool repaint;
        bool seamless;
        bool bound;
        RenderResult expected;
    } cases[] = {
        {"repaint", D3D9Hybrid, true, false, false, RenderResult::Done},
        {"frame", D3D9Hybrid, false, false, false, RenderResult::StepFailed},
        {"seamless frame", D3D9Hybrid, false, true, false, RenderResult::StepFailed},
        {"seamless frame with a bound surface", D3D9Hybrid, false, true, true, RenderResult::Done},
        {"repaint", D3D9, true, false, false, RenderResult::Done},
        {"seamless frame", D3D9, false, true, false, RenderResult::StepFailed},
        {"seamless frame with a bound surface", D3D9, false, true, true, RenderResult::Done},
    };
    const RECT place = RectAt(30, 20, 120, 90);
    const RECT onScreen = Moved(place, 400, 300);
    for (const auto& row : cases) {
        const bool hybrid = row.renderer == D3D9Hybrid;
        SCOPED_TRACE(std::string(row.what) + (hybrid ? " on the hybrid device" : ""));
        TestPlatform platform;
        Session session({.renderer = row.renderer, .profile = 3});
        Image picture = Noise(320, 240, 1);
        Image own = Noise(Width(place), Height(place), 2);
        EXPECT_TRUE(DrawImage(session.Primary(), picture, 0, 0));
        GfxSurface* bound = nullptr;
        if (row.seamless) {
            session.SetSeamless(true);
            const HWND window = session.host.seamless.Open(place, onScreen);
            if (row.bound) {
                bound = &session.CreateSurface(1, own.width, own.height);
                bound->SetTargetHandle(false, window);
                EXPECT_TRUE(DrawImage(*bound, own, 0, 0));
            }
        }
        ASSERT_EQ(session.EndFrame(), RenderResult::Done);
        if (!row.repaint) {
            picture.Fill({5, 5, 9, 9}, 0x123456);
            EXPECT_TRUE(DrawFill(session.Primary(), {5, 5, 9, 9}, 0x123456));
        }
        if (bound) {
            own.Fill({3, 4, 20, 30}, 0x654321);
            EXPECT_TRUE(DrawFill(*bound, {3, 4, 20, 30}, 0x654321));
        }

        const uint64_t presents = platform.GetCounters().presents;
        const LogCapture log;
        platform.FailCall(hybrid ? "LockRect" : "BeginScene", E_FAIL, standins::kOnce);
        EXPECT_EQ(row.repaint ? session.Repaint(picture.Bounds()) : session.EndFrame(), row.expected);
        const char* const failed = hybrid ? "tev::gfx::D3DRenderer::FlushLVBTexture :: FlushD3DSurface failed."
                                          : "tev::gfx::D3DCompositor::DrawPrimitive";
        // The flush is made for every present, the composition only for a frame that shows no bound surface.
        EXPECT_EQ(log.Has(failed), hybrid || (!row.repaint && !row.bound)) << log.Text();
        EXPECT_EQ(platform.GetCounters().presents > presents, row.expected == RenderResult::Done);
        if (row.repaint)
            EXPECT_TRUE(ScreenShows(picture));
        if (bound)
            EXPECT_TRUE(ScreenShows(own, {onScreen.left, onScreen.top}));
    }
}

TEST(D3D9Renderer, AnUnreadableSettingIsLoggedAndEndsTheReading) {
    Registry registry;
    registry.SetRaw(HKEY_LOCAL_MACHINE, Registry::kModuleKey, L"UseRendering", REG_SZ, L"0", 4, KEY_WOW64_32KEY);
    registry.SetMachine(L"UseGDIWithD3DOss", 0);
    TestPlatform platform;
    const LogCapture log;
    Session session(DrawingByGdi({.renderer = RendererType::D3D9}));
    EXPECT_TRUE(log.Has("ReadConfiguration :: Exeption in read registry"));
    EXPECT_TRUE(log.Has("Rendering = 1, D3D11Hybrid = 0"));
    EXPECT_TRUE(DrawFill(session.Primary(), {0, 0, 9, 9}, 0xFF));
    EXPECT_EQ(platform.CallCount("ColorFill"), 0u);
}

// The parameter is the "UseRendering" setting: 1 composes the whole text layer, 0 copies tiles back.
class D3D9TextTracking : public testing::TestWithParam<uint32_t> {
protected:
    SessionOptions Options() {
        registry.SetMachine(L"UseRendering", GetParam());
        return {.renderer = RendererType::D3D9, .profile = 3, .textTracking = true};
    }

    Image ShowVideo() {
        const Image video = Noise(320, 240, ++seed);
        EXPECT_TRUE(RenderImage(surface, video, {}, &kVideoHint));
        EXPECT_EQ(session.EndFrame(), RenderResult::Done);
        return video;
    }

    bool Composes() const { return GetParam() == 1; }

    Registry registry;
    TestPlatform platform;
    Session session{Options()};
    GfxSurface& surface = session.Primary();
    const Image text = Opaque(Noise(30, 12, 100));
    uint32_t seed = 0;
};

TEST_P(D3D9TextTracking, TextStaysOnTopOfVideoUntilItIsDeleted) {
    Image holed = text;
    holed.Fill({0, 0, 4, 4}, 0x00123456);
    const uint8_t threeBytes[] = {0x30, 0x20, 0x10, 0x60, 0x50, 0x40};
    const _QWBitmapInfo twoPixels = {1, 2, ColorspaceRgb24};
    EXPECT_EQ(TrackText(surface, holed, 40, 20), 0);
    EXPECT_EQ(TrackText(surface, text, 300, 235), 0);
    EXPECT_EQ(surface.TextTrackingDrawText(7, 9, &twoPixels, threeBytes, 6), 0);

    Image expected = ShowVideo();
    const Image underHole = expected.Crop({40, 20, 44, 24});
    expected.Paste(holed, 40, 20);
    if (Composes())
        expected.Paste(underHole, 40, 20);
    expected.Paste(text, 300, 235);
    expected.At(7, 9) = 0x102030;
    expected.At(7, 10) = 0x405060;
    EXPECT_TRUE(ScreenShows(expected));

    // GDI goes on from the picture as it is, not from what text was staged in its memory.
    EXPECT_EQ(TrackText(surface, text, 200, 100), 0);
    _QWTextOut nothing = {.box = expected.Bounds()};
    EXPECT_TRUE(surface.CmdTextOut(&nothing));
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));

    EXPECT_EQ(surface.TextTrackingDeleteText(40, 20, 30, 12), 0);
    EXPECT_EQ(surface.TextTrackingDeleteText(300, 235, 30, 12), 0);
    EXPECT_EQ(surface.TextTrackingDeleteText(7, 9, 1, 2), 0);
    EXPECT_EQ(surface.TextTrackingDeleteText(7, 9, 1, 2), Composes() ? 0 : -3);
    expected = ShowVideo();
    expected.Paste(text, 200, 100);
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));

    surface.ResetTextTracking();
    expected = ShowVideo();
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
}

TEST_P(D3D9TextTracking, OtherDrawingWipesTextOut) {
    EXPECT_EQ(TrackText(surface, text, 40, 20), 0);
    const RECT leftHalf = {30, 10, 45, 30};
    const _QWPoint offset = {10, 10};
    session.Renderer().AddDirtyRects(&surface, &kStillHint, &offset, &leftHalf, 1);
    Image expected = ShowVideo();
    if (!Composes())
        expected.Fill(RectAt(40, 20, 15, 12), 0);
    expected.Paste(text.Crop({15, 0, 30, 12}), 55, 20);
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
}

TEST_P(D3D9TextTracking, BadTilesLeaveNoTrace) {
    const GuardedBuffer tooFew(text.pixels.data(), text.Pitch() * text.height - 1);
    const auto track = [&](const _QWBitmapInfo& info, const void* bits) {
        return surface.TextTrackingDrawText(0, 0, &info, bits, tooFew.size());
    };
    const LogCapture log;
    EXPECT_EQ(track(text.Info(), tooFew.data()), -2);
    EXPECT_EQ(track({30, 0, ColorspaceRgb32}, tooFew.data()), -2);
    EXPECT_EQ(track({0x40000000, 1, ColorspaceRgb32}, tooFew.data()), -2);
    EXPECT_EQ(track({4, 4, ColorspaceRgb32}, nullptr), -3);
    EXPECT_EQ(track({4, 4, ColorspaceYuv420}, tooFew.data()), -3);
    EXPECT_TRUE(log.Has("DrawTextA :: un-supported color space. colorSpace = 10"));
    const Image expected = ShowVideo();
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
}

INSTANTIATE_TEST_SUITE_P(, D3D9TextTracking, testing::Values(0, 1),
                         [](const auto& setting) { return setting.param ? "Compose" : "Tiles"; });

TEST(D3D9Video, TheBestDecoderThatStartsPutsItsFrameOnTheScreen) {
    using enum RendererType;
    const struct {
        RendererType renderer;
        _Codec codec;
        bool hardware;
        int failingOpens;
        std::optional<DecoderType> expected;
    } cases[] = {
        {D3D9, CodecDefault, true, 0, DecoderType::D3D9},
        {D3D9, CodecDefault, true, 1, DecoderType::Software},
        {D3D9, CodecDefault, false, 0, DecoderType::Software},
        {D3D9, CodecHwOnly, false, 0, std::nullopt},
        {D3D9Hybrid, CodecHwOnly, true, 0, DecoderType::D3D11HwOnlyCodec},
        {D3D9Hybrid, CodecDefault, true, 1, DecoderType::D3D9},
        {D3D9Hybrid, CodecDefault, true, 2, DecoderType::D3D11Software},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        TestPlatform platform;
        Session session({.renderer = row.renderer, .profile = 3, .companions = {sample::kDecoderLibrary}});
        GfxSurface& surface = session.Primary();
        Image expected = Noise(320, 240, 1);
        EXPECT_TRUE(DrawImage(surface, expected, 0, 0));
        _QWTextOut nothing = {.box = expected.Bounds()};
        EXPECT_TRUE(surface.CmdTextOut(&nothing));

        kelvor::LoadedControl().onOpen = [opens = 0, &row](const auto&) mutable { return ++opens > row.failingOpens; };
        const RECT area = RectAt(20, 30, 101, 75);
        const sample::Owned<GfxDecoder> decoder(
            session.Renderer().CreateDecoder(row.codec, ColorspaceYuv420, &area, 1, nullptr, row.hardware, &surface));
        ASSERT_EQ(decoder ? std::optional(decoder->GetDecoderType()) : std::nullopt, row.expected);
        if (!decoder)
            continue;

        Image picture = Noise(101, 75, 2);
        const auto frame = kelvor::Frame::FromRgb(ColorspaceYuv420, 101, 75, picture.pixels);
        bool decoded = false;
        IDecodeBuffer* const buffer = decoder->Decode(frame.Bitstream(), frame.Size(), 1, &decoded, 0, true, &decoded);
        const _QWPoint at = {area.left, area.top};
        const _QWPoint origin = {};
        EXPECT_TRUE(surface.Render(&at, &origin, 101, 75, buffer, &kVideoHint));
        // What GDI draws next must not bring back the picture from before the frame.
        EXPECT_TRUE(surface.CmdTextOut(&nothing));
        EXPECT_EQ(session.EndFrame(), RenderResult::Done);
        picture.pixels = frame.Pixels();
        expected.Paste(picture, at.x, at.y);
        EXPECT_TRUE(ScreenShows(expected, {}, 1));
    }
}

}  // namespace
}  // namespace test

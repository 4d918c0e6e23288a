#include "tests/support/LogCapture.h"
#include "tests/support/Video.h"
#include "tests/support/scenarios/Direct3D9Configurations.h"

namespace test {
namespace {

using tev::gfx::GfxDecoder;

constexpr RECT kVideo = RectAt(40, 30, 160, 120);

class HybridPresentDevice : public testing::Test {
protected:
    void Start(uint32_t profile, std::function<void(tev::gfx::VistrelContext&)> configure = {}) {
        session.emplace(SessionOptions{.renderer = RendererType::D3D9Hybrid,
                                       .profile = profile,
                                       .companions = {sample::kDecoderLibrary},
                                       .configure = std::move(configure)});
    }

    void Stop() {
        decoder.reset();
        session.reset();
    }

    void OpenVideo() {
        decoder.reset(session->Renderer().CreateDecoder(CodecDefault, ColorspaceYuv420, &kVideo, 1, nullptr, true,
                                                        &session->Primary()));
        ASSERT_TRUE(decoder);
    }

    // Neither of these ends the frame.
    void Decode() {
        const kelvor::Frame frame = NoiseFrame(ColorspaceYuv420, kVideo, ++seed);
        auto* const buffer = test::Decode(*decoder, frame);
        const _QWPoint to = {kVideo.left, kVideo.top};
        const _QWPoint from = {};
        ASSERT_TRUE(buffer && session->Primary().Render(&to, &from, frame.Width(), frame.Height(), buffer, nullptr));
        picture.Paste(ImageOf(frame), to.x, to.y);
    }

    void Draw(const RECT& rect) {
        const Image image = Noise(tev::gfx::Width(rect), tev::gfx::Height(rect), ++seed);
        picture.Paste(image, rect.left, rect.top);
        ASSERT_TRUE(DrawImage(session->Primary(), image, rect.left, rect.top));
    }

    testing::AssertionResult FrameShows(int brightness = 100) {
        if (const RenderResult result = session->EndFrame(); result != RenderResult::Done)
            return testing::AssertionFailure() << "the flush gave " << static_cast<int>(result);
        return ScreenShows(Dimmed(picture, brightness), {}, kVideoTolerance + (brightness < 100 ? kDimTolerance : 0));
    }

    static int FramesBypassed() { return kelvor::LoadedControl().swapChainFrames; }

    TestPlatform platform;
    LogCapture log;
    std::optional<Session> session;
    sample::Owned<GfxDecoder> decoder;
    Image picture{320, 240};
    uint32_t seed = 0;
};

TEST_F(HybridPresentDevice, VideoBypassesTheLvbOnlyInTheVideoProfileAndWithoutOverlays) {
    const struct {
        uint32_t profile;
        std::function<void(tev::gfx::VistrelContext&)> configure;
        int bypassed;
    } cases[] = {{2, {}, 3},
                 {3, {}, 0},
                 {2, [](auto& context) { context.SetLvbBypass(0); }, 0},
                 {2, [](auto& context) { context.SetVisualInst(1), context.SetEnableOverlay(0); }, 0}};
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        Start(row.profile, row.configure);
        Draw(picture.Bounds());
        ASSERT_TRUE(FrameShows());
        OpenVideo();
        for (int frame = 0; frame < 3; ++frame) {
            Decode();
            ASSERT_TRUE(FrameShows());
            Draw(RectAt(221, 31 + 40 * frame, 55, 33));
            ASSERT_TRUE(FrameShows());
        }
        EXPECT_EQ(FramesBypassed(), row.bypassed);
        Stop();
    }
}

TEST_F(HybridPresentDevice, TheWayOutOfBypassKeepsWhatWasShownAndWhatWasStillToBe) {
    for (const bool pending : {false, true}) {
        SCOPED_TRACE(pending);
        Start(2);
        Draw(picture.Bounds());
        ASSERT_TRUE(FrameShows());
        OpenVideo();
        for (int frame = 0; frame < 2; ++frame) {
            Decode();
            ASSERT_TRUE(FrameShows());
        }
        if (pending) {
            Decode();
            Draw(RectAt(230, 180, 50, 50));
        }
        EXPECT_TRUE(SameImage(ReadBack(session->Primary()), picture, kVideoTolerance));
        EXPECT_TRUE(log.Has("disabling LVB bypass"));

        const int bypassed = FramesBypassed();
        Decode();
        EXPECT_TRUE(FrameShows());
        EXPECT_EQ(FramesBypassed(), bypassed);
        Stop();
    }
}

TEST_F(HybridPresentDevice, VideoPlaysOnWhileDimmedAndReturnsToTheWindowsAfterwards) {
    Start(2);
    Draw(picture.Bounds());
    ASSERT_TRUE(FrameShows());
    OpenVideo();
    Decode();
    ASSERT_TRUE(FrameShows());

    session->Context().SetDimSettings(1, 50);
    Draw(RectAt(0, 0, 9, 9));
    ASSERT_TRUE(FrameShows(50));
    for (int frame = 0; frame < 2; ++frame) {
        Decode();
        ASSERT_TRUE(FrameShows(50));
    }
    EXPECT_EQ(FramesBypassed(), 1);

    // The video is paused, and a repaint is the first to notice the change.
    session->Context().SetDimSettings(0, 0);
    ASSERT_EQ(session->Repaint(picture.Bounds()), RenderResult::Done);
    Draw(RectAt(0, 0, 9, 9));
    ASSERT_TRUE(FrameShows());
    Decode();
    ASSERT_TRUE(FrameShows());
    EXPECT_EQ(FramesBypassed(), 2);

    session->Context().SetDimSettings(1, 50);
    Decode();
    ASSERT_TRUE(FrameShows(50));
    EXPECT_TRUE(SameImage(ReadBack(session->Primary()), picture, kVideoTolerance));
}

TEST_F(HybridPresentDevice, ASeamlessWindowBelowSixteenPixelsGoesThroughDirect3D9) {
    Start(3);
    session->SetSeamless(true);
    const std::pair<RECT, standins::Api> windows[] = {{RectAt(50, 20, 15, 200), standins::Api::Direct3D9},
                                                      {RectAt(100, 40, 16, 16), standins::Api::Direct3D11},
                                                      {RectAt(80, 100, 200, 15), standins::Api::Direct3D9}};
    for (const auto& [rect, api] : windows)
        session->host.seamless.Open(rect, rect);
    Draw(picture.Bounds());
    ASSERT_EQ(session->EndFrame(), RenderResult::Done);
    OpenVideo();
    Decode();
    ASSERT_EQ(session->EndFrame(), RenderResult::Done);

    const std::vector<standins::SwapChainInfo> chains = platform.SwapChains();
    ASSERT_EQ(chains.size(), std::size(windows));
    for (const auto& [rect, api] : windows) {
        EXPECT_TRUE(ScreenShows(picture.Crop(rect), {rect.left, rect.top}, kVideoTolerance));
        const uint32_t width = tev::gfx::Width(rect);
        EXPECT_EQ(std::ranges::find(chains, width, &standins::SwapChainInfo::width)->api, api);
    }
    EXPECT_TRUE(log.Has("too small seamless render target, width = 15, height = 200"));
}

TEST_F(HybridPresentDevice, ThePictureGoesOnWithoutMemoryForTheCopyAndIsDimmedOnceThereIs) {
    for (const char* call : {"ID3D11Device::CreateTexture2D", "IDirect3DDevice9Ex::CreateTexture"}) {
        SCOPED_TRACE(call);
        Start(3);
        session->Context().SetDimSettings(1, 50);
        Draw(picture.Bounds());
        platform.FailCall(call, E_OUTOFMEMORY, standins::kOnce);
        ASSERT_TRUE(FrameShows());
        Draw(RectAt(0, 0, 9, 9));
        EXPECT_TRUE(FrameShows(50));
        Stop();
    }
}

// The overlay copy is refreshed first where the last frame's outlines were, then where the picture changed.
TEST_F(HybridPresentDevice, AFailedRefreshOfTheCopyNamesWhatItCopied) {
    const struct {
        const char* companion;
        bool panel;
        const char* refreshed;
    } cases[] = {{sample::kVisualizationPlugIn, false, "visu"}, {sample::kDecoderLibrary, true, "dirty"}};
    for (const auto& [companion, panel, refreshed] : cases) {
        SCOPED_TRACE(refreshed);
        session.emplace(SessionOptions{.renderer = RendererType::D3D9Hybrid,
                                       .profile = 3,
                                       .companions = {companion},
                                       .configure = [panel](auto& context) { context.SetVisualInst(panel); }});
        // A change is outlined only when it comes with a hint.
        const _QWDrawHint hint = {};
        ASSERT_TRUE(DrawFill(session->Primary(), RectAt(10, 10, 20, 20), 0x405060, &hint));
        ASSERT_EQ(session->EndFrame(), RenderResult::Done);
        ASSERT_TRUE(DrawFill(session->Primary(), RectAt(100, 100, 20, 20), 0x605040, &hint));
        // The first one of the frame brings the renderer's drawing into the shared texture.
        platform.FailCall("IDirect3DDevice9Ex::StretchRect", E_OUTOFMEMORY, {.skip = 1, .count = 1});
        session->EndFrame();
        EXPECT_TRUE(log.Has(std::string("tev::gfx::D3D11HybridPresentDevice::BeginOverlay :: ") +
                            "LPDIRECT3DSURFACE9::StretchRect - " + refreshed + " Failed."));
        Stop();
    }
}

TEST_F(HybridPresentDevice, ADimmedFrameCopiesOnlyWhatChanged) {
    Start(3);
    session->Context().SetDimSettings(1, 50);
    Draw(picture.Bounds());
    ASSERT_TRUE(FrameShows(50));
    platform.ResetCounters();
    Draw(RectAt(101, 101, 62, 62));
    ASSERT_TRUE(FrameShows(50));
    EXPECT_EQ(platform.GetCounters().bytesCopiedToBackBuffers, 64u * 64 * 4);
}

}  // namespace
}  // namespace test

#include "standins/kelvor/Control.h"
#include "tests/support/LogCapture.h"
#include "tests/support/scenarios/Direct3D9Configurations.h"

namespace test {
namespace {

using tev::gfx::PresentDeviceKind;

// Holds one session at a time, together with the picture that the screen is expected to show.
// Tests that loop over configurations reset the session before starting the next one.
class D3D9PresentDevice : public testing::Test {
protected:
    // Also replaces the expected picture with a new one of the session's size, so nothing drawn in
    // an earlier session counts.
    void Start(const SessionOptions& options) {
        session.emplace(options);
        picture = Image(options.width, options.height);
    }

    void StartGdi(_Colorspace shadow, uint32_t width = 320, uint32_t height = 240) {
        SessionOptions options = GdiPresentingThrough(PresentDeviceKind::D3D9);
        options.shadowFormat = shadow;
        options.width = width;
        options.height = height;
        Start(options);
    }

    // The picture takes the image before the frame runs and keeps it even if the frame fails. A
    // test that expects the old content after a failure must therefore copy the picture first.
    RenderResult Draw(const Image& image, int x = 0, int y = 0) {
        picture.Paste(image, x, y);
        EXPECT_TRUE(DrawImage(session->Primary(), image, x, y));
        return session->EndFrame();
    }

    // Members are destroyed in reverse order, so the session ends while the platform and the log
    // still exist. Keep the session declared after both.
    TestPlatform platform;
    LogCapture log;
    std::optional<Session> session;
    Image picture;
};

// Each overlay that draws on the back buffer fetches it itself, and names itself when that fails.
TEST_F(D3D9PresentDevice, AnOverlayThatCannotReachTheBackBufferSaysSo) {
    const struct {
        const char* companion;
        bool panel;
        const char* drawing;
    } cases[] = {{sample::kVisualizationPlugIn, false, "DrawVisualization"},
                 {sample::kDecoderLibrary, true, "DrawInstrumentation"}};
    for (const auto& [companion, panel, drawing] : cases) {
        SCOPED_TRACE(drawing);
        // The drawing's name is part of the line, so a message logged for the first case cannot
        // satisfy the second.
        const std::string line =
            std::string("tev::gfx::D3D9PresentDevice::") + drawing + " :: LPDIRECT3DSWAPCHAIN9::GetBackBuffer Failed.";
        Start({.renderer = RendererType::D3D9,
               .profile = 3,
               .companions = {companion},
               .configure = [panel](auto& context) { context.SetVisualInst(panel); }});
        // The frame fetches the back buffer for other reasons too, so each of its fetches fails in turn.
        for (uint64_t skip = 0; skip < 10 && !log.Count(line); ++skip) {
            const _QWDrawHint hint = {};
            ASSERT_TRUE(DrawFill(session->Primary(), RectAt(10, 10 + static_cast<int>(skip), 20, 20), 0x405060, &hint));
            // Lets `skip` fetches through and fails the one after them. The loop ends at the first
            // frame that logs the line, or after ten frames.
            platform.FailCall("IDirect3DDevice9Ex::GetBackBuffer", E_OUTOFMEMORY, {.skip = skip, .count = 1});
            session->EndFrame();
            platform.ClearFaults();
        }
        EXPECT_TRUE(log.Has(line));
        session.reset();
    }
}

TEST_F(D3D9PresentDevice, ShowsA24BitHostBitmapWhoseRowsArePadded) {
    // A row of 202 pixels takes 606 bytes and is padded to 608, so rows read as if they were
    // packed would slant the picture.
    StartGdi(ColorspaceRgb24, 202, 150);
    ASSERT_EQ(Draw(Noise(202, 150, 1)), RenderResult::Done);
    ASSERT_TRUE(ScreenShows(picture));
    // Ends exactly at the bottom right corner: 151 + 51 = 202 and 117 + 33 = 150.
    ASSERT_EQ(Draw(Noise(51, 33, 2), 151, 117), RenderResult::Done);
    EXPECT_TRUE(ScreenShows(picture));
}

TEST_F(D3D9PresentDevice, TheFirstFrameShowsWhatTheHostDrewBefore) {
    for (const auto device : {PresentDeviceKind::D3D9, PresentDeviceKind::D3D11Hybrid}) {
        session.reset();
        Start(GdiPresentingThrough(device));
        ASSERT_EQ(Draw(Noise(320, 240, 1)), RenderResult::Done);
        session->StopRenderer();
        session->StartRenderer();
        // Only 9 by 9 pixels are drawn after the restart, so the rest of the picture has to come
        // from what the host bitmap already held.
        ASSERT_EQ(Draw(Noise(9, 9, 2), 40, 40), RenderResult::Done);
        EXPECT_TRUE(ScreenShows(picture));
    }
}

TEST_F(D3D9PresentDevice, AWithdrawnBitmapIsNotReadAgain) {
    StartGdi(ColorspaceRgb32);
    ASSERT_EQ(Draw(Noise(320, 240, 1)), RenderResult::Done);
    // The draw below changes the picture although its frame fails, so the content that should stay
    // on screen is copied here.
    const Image last = picture;
    session->host.graphics.ReplaceShadow(320, 240, ColorspaceRgb32);

    platform.ResetCounters();
    EXPECT_EQ(Draw(Noise(320, 240, 2)), RenderResult::StepFailed);
    EXPECT_EQ(platform.CallCount("UpdateSurface"), 0u);
    EXPECT_EQ(session->Repaint(last.Bounds()), RenderResult::Done);
    EXPECT_TRUE(ScreenShows(last));
}

TEST_F(D3D9PresentDevice, ABitmapThatChangedBeforeTheFirstFrameIsCheckedAndClippedTo) {
    StartGdi(ColorspaceRgb32);
    session->host.graphics.ReplaceShadow(320, 240, Colorspace16bpp565);
    EXPECT_EQ(Draw(Noise(320, 240, 1)), RenderResult::StepFailed);
    EXPECT_TRUE(log.Has("UpdateLvbFromHDCImpl :: color space 9 is not supported."));

    // The new bitmap is smaller than the session, so only its 101 by 50 pixels are expected on
    // screen, although the draw covers 320 by 240.
    session->host.graphics.ReplaceShadow(101, 50, ColorspaceRgb24);
    EXPECT_EQ(Draw(Noise(320, 240, 2)), RenderResult::Done);
    EXPECT_TRUE(ScreenShows(picture.Crop({0, 0, 101, 50})));
}

TEST_F(D3D9PresentDevice, AFailedUploadIsMadeUpForByTheNextFrame) {
    StartGdi(ColorspaceRgb32);
    ASSERT_EQ(Draw(Noise(320, 240, 1)), RenderResult::Done);
    platform.FailCall("UpdateSurface", E_FAIL, standins::kOnce);
    EXPECT_EQ(Draw(Noise(20, 20, 2), 11, 31), RenderResult::StepFailed);
    // The image covers 11 to 31 across and 31 to 51 down. The region is widened to even
    // coordinates, 10 to 32 and 30 to 52, and the message gives left, right, top, bottom.
    EXPECT_TRUE(log.Has("UpdateSurface failed. hResult x80004005, region {10, 32, 30, 52}."));
    // Drawn well away from the failed region, so the picture only matches if this frame uploads
    // the earlier region too.
    EXPECT_EQ(Draw(Noise(20, 20, 3), 200, 100), RenderResult::Done);
    EXPECT_TRUE(ScreenShows(picture));
}

TEST_F(D3D9PresentDevice, ScalesWithTheVideoProcessorAndWithoutIt) {
    Start({.renderer = RendererType::D3D9, .width = 160, .height = 120, .companions = {sample::kDecoderLibrary}});
    kelvor::Control& library = kelvor::LoadedControl();
    // Every row must show the same doubled picture. The rows differ in whether a processor stays
    // alive, whether it did the scaling and what is logged: a failed blit leaves the processor
    // alive, a failed initialisation leaves none.
    const struct {
        bool present, failInit, failBlt;
        int alive;
        bool used;
        const char* message;
    } cases[] = {{true, false, false, 1, true, ""},
                 {true, false, true, 1, false, "DXVAHDVideoProcessor::VideoProcessBltHD failed, hResult = "},
                 {true, true, false, 0, false, "VideoProcessor::Init failed. input color format = 21"},
                 {false, false, false, 0, false, ""}};
    uint32_t seed = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(++seed);
        library.hasVideoProcessor = row.present;
        library.failProcessorInit = row.failInit;
        library.failProcessorBlt = row.failBlt;
        // Going through another size makes the next call a real change in every row, since the
        // previous row already ended at 320 by 240. The library's flags have to be set before
        // this.
        session->Scale({100, 100});
        session->Scale({320, 240});
        library.processorBlts = 0;
        ASSERT_EQ(Draw(Noise(160, 120, seed)), RenderResult::Done);
        EXPECT_TRUE(ScreenShows(Doubled(picture)));
        EXPECT_EQ(library.processors, row.alive);
        EXPECT_EQ(library.processorBlts > 0, row.used);
        EXPECT_TRUE(log.Has(row.message));
    }
}

TEST_F(D3D9PresentDevice, AViewThatReachesBeyondTheSessionShowsBlackThere) {
    Start({.renderer = RendererType::D3D9});
    ASSERT_EQ(Draw(Noise(320, 240, 1)), RenderResult::Done);
    // The first view shows 70 by 40 pixels of the picture in its top left corner, the second has
    // black strips 20 wide at the left and 10 high at the top, and the third misses the picture
    // altogether.
    for (const RECT view : {RectAt(250, 200, 150, 100), RectAt(-20, -10, 150, 100), RectAt(5000, 0, 150, 100)}) {
        session->Scroll({150, 100}, {view.left, view.top});
        ASSERT_EQ(session->Repaint(picture.Bounds()), RenderResult::Done);
        EXPECT_TRUE(ScreenShows(picture.Crop(view))) << view;
    }
}

TEST_F(D3D9PresentDevice, ASwapChainHasEvenSidesAndIsPresentedOnlyForItsOwnChanges) {
    Start({.renderer = RendererType::D3D9,
           .width = 301,
           .height = 121,
           .monitors = {{{0, 0, 160, 120}, {0, 0, 160, 120}}, {{160, 0, 301, 121}, {160, 0, 301, 121}}}});
    ASSERT_EQ(Draw(Noise(301, 121, 1)), RenderResult::Done);
    ASSERT_EQ(Draw(Noise(10, 10, 2), 20, 20), RenderResult::Done);
    const std::vector<standins::SwapChainInfo> chains = platform.SwapChains();
    ASSERT_EQ(chains.size(), 2u);
    // The second draw lies wholly on the first monitor, so only that chain is presented twice.
    EXPECT_EQ(std::tuple(chains[0].width, chains[0].height, chains[0].presents), std::tuple(160, 120, 2));
    // This monitor measures 141 by 121, and both sides are rounded down to even numbers.
    EXPECT_EQ(std::tuple(chains[1].width, chains[1].height, chains[1].presents), std::tuple(140, 120, 1));
}

TEST_F(D3D9PresentDevice, ARemovedDeviceIsReportedInEveryMode) {
    // The lambdas reach the session through the fixture when they are called, so they act on the
    // one just started in the loop.
    const std::function<void()> modes[] = {[] {}, [&] { session->Scale({100, 100}); },
                                           [&] { session->Scroll({100, 100}, {}); }};
    for (const auto& enter : modes) {
        session.reset();
        Start({.renderer = RendererType::D3D9});
        enter();
        ASSERT_EQ(Draw(Noise(320, 240, 1)), RenderResult::Done);
        platform.FailCall("StretchRect", D3DERR_DEVICEREMOVED);
        EXPECT_EQ(session->Repaint(picture.Bounds()), RenderResult::DeviceRemoved);
        platform.ClearFaults();
    }
}

TEST_F(D3D9PresentDevice, WithTheOverlaySwitchOffOutlinesGoIntoThePictureItself) {
    for (const auto renderer : {RendererType::D3D9, RendererType::D3D9Hybrid, RendererType::Gdi}) {
        SCOPED_TRACE(GetRendererTypeName(renderer));
        session.reset();
        Start({.renderer = renderer,
               .profile = 3,
               .companions = {sample::kVisualizationPlugIn},
               .configure = [](auto& context) { context.SetEnableOverlay(0); }});
        const _QWDrawHint hint = {};
        ASSERT_TRUE(DrawFill(session->Primary(), RectAt(20, 30, 100, 60), 0x203040, &hint));
        ASSERT_EQ(session->EndFrame(), RenderResult::Done);
        const Image outlined = ReadBack(session->Primary());
        // A one pixel outline of a 100 by 60 rectangle has 2 * (100 + 60) - 4 = 316 pixels, as its
        // corners are shared. That is just within the tolerance.
        EXPECT_NEAR(std::ranges::count(outlined.pixels, 0x00FF00), 2 * (100 + 60), 4);
        EXPECT_TRUE(ScreenShows(outlined));
    }
}

TEST_F(D3D9PresentDevice, AnOverlayThatFailsStopsNeitherThisFrameNorTheNext) {
    Start({.renderer = RendererType::D3D9});
    session->Context().SetDimSettings(1, 50);
    platform.FailCall("DrawPrimitiveUP", E_FAIL, standins::kOnce);
    ASSERT_EQ(Draw(Noise(320, 240, 1)), RenderResult::Done);
    EXPECT_TRUE(log.Has("DrawDim failed."));
    // Only 5 by 5 pixels change here, yet the whole picture must now appear dimmed, including what
    // the first frame showed without its overlay.
    ASSERT_EQ(Draw(Noise(5, 5, 2)), RenderResult::Done);
    EXPECT_TRUE(ScreenShows(Dimmed(picture, 50), {}, kDimTolerance));
}

}  // namespace
}  // namespace test

// Video decoded straight into the windows' swap chains, and every way out of that.
#include "renderer/Renderer.h"
#include "tests/support/D3D11Modes.h"
#include "tests/support/Video.h"

namespace test {
namespace {

constexpr RECT kVideo = RectAt(180, 40, 96, 64);

class Bypass : public InMode {
protected:
    // With two monitors, the left one shows the right half of the session.
    void StartVideo(bool twoMonitors) {
        Start([&](SessionOptions& options) {
            options.companions = {sample::kDecoderLibrary};
            if (twoMonitors)
                options.monitors = {{{160, 0, 320, 240}, {0, 0, 160, 240}}, {{0, 0, 160, 240}, {160, 0, 320, 240}}};
        });
        decoder.reset(session->Renderer().CreateDecoder(CodecDefault, ColorspaceYuv420, &kVideo, 1, nullptr, true,
                                                        &session->Primary()));
        ASSERT_TRUE(decoder);
        ASSERT_TRUE(env->log.Has("Bypassing LVB for {180, 40, 276, 104}"));
        Draw(picture.Bounds());
        PlayFrame();
    }

    void PlayFrame() {
        const kelvor::Frame frame = NoiseFrame(ColorspaceYuv420, kVideo, ++frames);
        picture.Paste(ImageOf(frame), kVideo.left, kVideo.top);
        tev::gfx::IDecodeBuffer* const buffer = Decode(*decoder, frame);
        ASSERT_TRUE(buffer);
        const _QWPoint to = {kVideo.left, kVideo.top};
        const _QWPoint from = {};
        ASSERT_TRUE(session->Primary().Render(&to, &from, 96, 64, buffer, nullptr));
        Fill(RectAt(120 + 11 * frames, 150 + frames, 50, 9), 0x152535 * frames);
        EndFrame();
    }

    static int FramesInSwapChains() { return kelvor::LoadedControl().swapChainFrames; }

    sample::Owned<tev::gfx::GfxDecoder> decoder;
    int frames = 0;
};

// A change of mode gives up the renderer's lock between these two calls.
TEST_P(Bypass, WhatIsDrawnWhileTheWindowsAreReplacedIsKept) {
    StartVideo(true);
    auto& renderer = static_cast<tev::gfx::Renderer&>(session->Renderer());
    tev::gfx::IWindows* const windows = session->Context().GetIWindows();
    renderer.SetIWindows(nullptr);
    Draw(RectAt(100, 120, 120, 50));
    Fill(RectAt(10, 10, 200, 20), 0x204080);
    ASSERT_TRUE(renderer.SetIWindows(windows));
    PlayFrame();
    EXPECT_EQ(FramesInSwapChains(), 2);
    EXPECT_TRUE(ScreenShows(picture.Crop({160, 0, 320, 240}), {}, kVideoTolerance));
    EXPECT_TRUE(ScreenShows(picture.Crop({0, 0, 160, 240}), {160, 0}, kVideoTolerance));
}

TEST_P(Bypass, VideoAndDrawingLandInTheRightWindowAndSurviveTheWayOut) {
    StartVideo(true);
    const auto bothShow = [&] {
        const auto left = ScreenShows(picture.Crop({160, 0, 320, 240}), {}, kVideoTolerance);
        return left ? ScreenShows(picture.Crop({0, 0, 160, 240}), {160, 0}, kVideoTolerance) : left;
    };
    for (int frame = 0; frame < 3; ++frame) {
        PlayFrame();
        ASSERT_TRUE(bothShow());
    }
    EXPECT_EQ(FramesInSwapChains(), frames);

    // A decoder that works in system memory ends it, in the middle of a frame.
    Draw({140, 200, 200, 230});
    kelvor::LoadedControl().onOpen = [](const KvOpenParams&) { return false; };
    EXPECT_FALSE(
        session->Renderer().CreateDecoder(CodecAv1, ColorspaceYuv420, &kVideo, 1, nullptr, true, &session->Primary()));
    EXPECT_TRUE(env->log.Has("disabling LVB bypass"));
    EndFrame();
    EXPECT_TRUE(SameImage(ReadBack(session->Primary()), picture, kVideoTolerance));
    PlayFrame();
    EXPECT_EQ(session->Repaint(picture.Bounds()), RenderResult::Done);
    EXPECT_TRUE(bothShow());
    EXPECT_EQ(FramesInSwapChains(), frames - 1);
}

TEST_P(Bypass, VideoGoesOnWhileDimmedAndReturnsToTheSwapChain) {
    StartVideo(false);
    for (const int percentage : {50, 100}) {
        session->Context().SetDimSettings(percentage < 100, percentage);
        for (int frame = 0; frame < 3; ++frame) {
            PlayFrame();
            ASSERT_TRUE(ScreenShows(Dimmed(picture, percentage, kDirect2DShade), {}, kDimTolerance));
        }
    }
    // The setting takes effect at the end of a frame.
    EXPECT_EQ(FramesInSwapChains(), frames - 3);
}

TEST_P(Bypass, ScrollingEndsItAndResizesBuffersThatFillsAndVideoHaveUsed) {
    StartVideo(false);
    PlayFrame();
    const RECT view = RectAt(100, 30, 200, 150);
    session->Scroll({200, 150}, {view.left, view.top});
    EXPECT_EQ(LastSwapChain().width, 200u);
    PlayFrame();
    EXPECT_TRUE(ScreenShows(picture.Crop(view), {}, kVideoTolerance));
}

// A host that reports more changes than the device lists one by one has them presented as their box. Rectangles that
// lie wholly outside the picture but touch its edges must not pull that box out to those edges.
TEST_P(Bypass, ChangesOutsideThePictureDoNotWidenTheBoxOfTheOthers) {
    StartVideo(false);
    const LONG width = picture.width;
    std::vector<_QWRect> changes = {{-50, -50, 0, 0}, {-20, 10, 0, 30}, {width, 100, width + 80, 200}};
    constexpr RECT kBox = RectAt(100, 150, 60, 40);
    constexpr int kChanges = 20'000;
    for (int i = 0; i < kChanges; ++i)
        changes.push_back(RectAt(kBox.left + i % 60, kBox.top + i / 60 % 40, 1, 1));
    constexpr size_t kMostInACall = UINT8_MAX;
    for (size_t first = 0; first < changes.size(); first += kMostInACall) {
        const auto count = static_cast<uint8_t>(std::min(kMostInACall, changes.size() - first));
        session->Renderer().AddDirtyRects(&session->Primary(), nullptr, nullptr, &changes[first], count);
    }
    // A frame is presented only when something has been drawn in it.
    Fill(RectAt(kBox.left, kBox.top, 2, 2), 0x123456);
    EndFrame();
    EXPECT_EQ(LastSwapChain().dirtyRects, std::vector<RECT>{kBox});
    EXPECT_TRUE(ScreenShows(picture, {}, kVideoTolerance));
}

INSTANTIATE_TEST_SUITE_P(, Bypass, testing::Values(kBypass), testing::PrintToStringParamName());

}  // namespace
}  // namespace test

// What the window targets do to their swap chains, and what they do when that fails.
#include "tests/support/D3D11Modes.h"

namespace test {
namespace {

using Rects = std::vector<RECT>;

class SwapChain : public InMode {};

TEST_P(SwapChain, PresentsAndCopiesOnlyWhatChangedInEachWindow) {
    Start([](SessionOptions& options) {
        // The halves trade places on the screen: chain 0 shows the left half of the session and
        // chain 1 the right half, which appears at the screen's left.
        options.monitors = {{{160, 0, 320, 240}, {0, 0, 160, 240}}, {{0, 0, 160, 240}, {160, 0, 320, 240}}};
    });
    const auto chains = [&] { return env->platform->SwapChains(); };
    ASSERT_EQ(chains().size(), 2u);
    EXPECT_EQ(chains()[1].api, GetParam().d3d12Windows ? standins::Api::Direct3D12 : standins::Api::Direct3D11);
    Fill({1, 1, 3, 3}, 0xFFFFFF);
    EndFrame();
    // The fill touches only chain 0, but the first frame presents the other window too, and whole.
    EXPECT_EQ(chains()[1].dirtyRects, Rects{RectAt(0, 0, 160, 240)});

    // Each rectangle grows to even edges first.
    env->platform->ResetCounters();
    // Grows to {150, 10, 172, 22} and is split at x = 160, which leaves 10 columns for chain 0 and
    // 12 for chain 1, counted there from the window's own edge.
    Fill({151, 11, 171, 21}, 0xFF0000);
    EndFrame();
    EXPECT_EQ(chains()[0].dirtyRects, (Rects{{150, 10, 160, 22}}));
    EXPECT_EQ(chains()[1].dirtyRects, (Rects{{0, 10, 12, 22}}));
    // The grown rectangle is 22 wide and 12 high at 4 bytes a pixel, so both windows together copy
    // 1056 bytes and nothing else.
    EXPECT_EQ(env->platform->GetCounters().bytesCopiedToBackBuffers, 22u * 12 * 4);

    const uint64_t presents = chains()[0].presents;
    // Up to 100 rectangles are presented one by one, and one more turns them into their common
    // box. The count is added to the colour so that the second round really changes pixels.
    for (const int count : {100, 101}) {
        for (int index = 0; index < count; ++index)
            Fill(RectAt(171 + index % 10 * 10, 11 + index / 10 * 10, 2, 2), 0x00FF00 + count);
        EndFrame();
        EXPECT_EQ(chains()[1].dirtyRects.size(), count == 100 ? 100u : 1u);
    }
    // In session coordinates the fills span {171, 11, 263, 113}. Grown to even edges that is {170,
    // 10, 264, 114}, and taking off the window's 160 gives this box.
    EXPECT_EQ(chains()[1].dirtyRects, (Rects{{10, 10, 104, 114}}));
    // Every fill starts at x = 171 or beyond, so chain 0 has no change and must not present at
    // all.
    EXPECT_EQ(chains()[0].presents, presents);
    EXPECT_TRUE(ScreenShows(picture.Crop({160, 0, 320, 240})));
}

TEST_P(SwapChain, TenBitColourIsShownAsHdr10) {
    Prepare({.vendorId = 0x1002});
    Start([](SessionOptions& options) { options.colorMode = Colorspace10Bit; });
    EXPECT_EQ(LastSwapChain().format, DXGI_FORMAT_R10G10B10A2_UNORM);
    EXPECT_EQ(LastSwapChain().colorSpace, DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020);

    // Such a picture takes no overlay.
    session->Context().SetDimSettings(1, 50);
    Fill(picture.Bounds(), 0xFF00FF);
    EndFrame();
    // The mask drops the two alpha bits. Red and blue are at their full 1023 and green is 0, so
    // the dimming to 50 has left no trace.
    EXPECT_EQ(env->platform->PresentedPixels(LastSwapChain().window).at(0) & 0x3FFFFFFF, 0x3FF003FFu);
}

TEST_P(SwapChain, IsDisplayOnlyWhileCaptureProtectionIsOnAndWindowsHasIt) {
    for (const uint32_t build : {21999, 22000}) {
        // Prepare replaces the environment that the previous round's session runs in, so that
        // session has to go first.
        session.reset();
        Prepare({.windowsBuild = build});
        // Has to come between Prepare, which makes a new registry, and Start, which reads it.
        env->registry.Set(HKEY_LOCAL_MACHINE, L"Software\\Ambrel\\Teb Client", L"EnableVelamen", 1);
        Start([](SessionOptions& options) {
            options.prepareHost = [](auto& host) { host.answers.settings["Server/VelamenScreenCapture"] = true; };
        });
        const uint32_t flags = build >= 22000 ? DXGI_SWAP_CHAIN_FLAG_DISPLAY_ONLY : 0;
        EXPECT_EQ(LastSwapChain().flags, flags);
        EXPECT_EQ(LastSwapChain().colorSpace, DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709);
        session->Scroll({100, 100}, {});
        EXPECT_EQ(LastSwapChain().width, 100u);
        EXPECT_EQ(LastSwapChain().flags, flags);
        // Taking the setting back has its effect at the next resize, which the change of width
        // from 100 to 120 brings about.
        session->host.answers.settings.clear();
        session->Scroll({120, 100}, {});
        EXPECT_EQ(LastSwapChain().flags, 0u);
    }
}

TEST_P(SwapChain, AViewThatReachesPastThePictureShowsWhatThereIs) {
    Start();
    Draw(picture.Bounds());
    EndFrame();
    // The resize itself presents, from the view's place.
    session->Scroll({100, 80}, {50, 40});
    session->Scroll({120, 80}, {50, 40});
    EXPECT_TRUE(ScreenShows(picture.Crop(RectAt(50, 40, 120, 80))));

    // At {300, 200} only a corner of 20 by 40 pixels is left, shown at the window's origin. At
    // {-20, -30} the whole picture is visible, starting at {20, 30}. The extreme offset overlaps
    // nothing, so there the frame only has to end without an error.
    for (const POINT offset : {POINT{300, 200}, POINT{-20, -30}, POINT{INT32_MAX, INT32_MIN}, POINT{0, 0}}) {
        session->Scroll({400, 300}, offset);
        Draw({0, 0, 320, 10});
        EndFrame();
        const RECT visible =
            tev::gfx::Intersection(tev::gfx::RectFromPositionSize(offset.x, offset.y, 400, 300), picture.Bounds());
        if (!tev::gfx::IsEmpty(visible))
            EXPECT_TRUE(ScreenShows(picture.Crop(visible), {visible.left - offset.x, visible.top - offset.y}));
    }
}

TEST_P(SwapChain, AFailedResizeIsReportedAndMadeUpForByALaterFrame) {
    Start();
    session->Scroll({200, 100}, {});
    // Without kOnce the fault lasts until ClearFaults, so the frame drawn below runs into it as
    // well and must still end as Done.
    env->platform->FailCall("ResizeBuffers", E_OUTOFMEMORY);
    session->Scroll({150, 100}, {});
    EXPECT_TRUE(env->log.Has("WindowRenderTarget::Resize failed"));
    EXPECT_EQ(LastSwapChain().width, 200u);
    Draw(picture.Bounds());
    EndFrame();

    env->platform->ClearFaults();
    // The small fill only gives the frame something to present. The whole view of 150 by 100 has
    // to be right afterwards, not just these pixels.
    Fill({0, 0, 2, 2}, 0xFFFFFF);
    EndFrame();
    EXPECT_EQ(LastSwapChain().width, 150u);
    EXPECT_TRUE(ScreenShows(picture.Crop({0, 0, 150, 100})));
}

TEST_P(SwapChain, TheFrameAfterAFailedPresentMakesUpForItInEveryWindow) {
    Start([](SessionOptions& options) {
        options.monitors = {{{0, 0, 160, 240}, {0, 0, 160, 240}}, {{160, 0, 320, 240}, {160, 0, 320, 240}}};
    });
    Draw(picture.Bounds());
    EndFrame();
    env->platform->FailCall("Present1", E_FAIL, standins::kOnce);
    Draw({10, 10, 300, 100});
    // Calls the session directly because the fixture's EndFrame accepts nothing but Done.
    EXPECT_EQ(session->EndFrame(), RenderResult::DeviceFailed);
    // Lies in the right window alone, so the left one can only be correct if the frame also brings
    // what the failed present left out.
    Fill({200, 200, 210, 210}, 0x123456);
    EndFrame();
    EXPECT_TRUE(ScreenShows(picture));

    env->platform->FailCall("Present1", DXGI_ERROR_DEVICE_REMOVED, standins::kOnce);
    Draw({10, 10, 100, 100});
    EXPECT_EQ(session->EndFrame(), RenderResult::DeviceRemoved);
    EXPECT_TRUE(env->log.Has("WindowRenderTarget::Present ::  d3d11 driver error - device removed."));
}

TEST_P(SwapChain, AWindowThatRefusesItIsReplacedOnce) {
    Prepare();
    // The swap chain is created while the session starts, so the fault has to be set between
    // Prepare and Start.
    env->platform->FailCall("CreateSwapChainForHwnd", E_ACCESSDENIED, standins::kOnce);
    Start();
    EXPECT_EQ(env->log.Count("Recreate window and retry swapchain creation"), 1u);
    Draw(picture.Bounds());
    EndFrame();
    EXPECT_TRUE(ScreenShows(picture));
}

// Nothing here waits for the GPU, so only the fences keep a frame's copy apart from the next frame's drawing.
TEST_P(SwapChain, FramesThatFollowAtOnceDoNotOvertakeEachOther) {
    Start();
    tev::gfx::GfxSurface& layer = session->CreateSurface(1, 40, 40);
    ASSERT_TRUE(DrawFill(layer, {0, 0, 40, 40}, 0x336699));
    Draw(picture.Bounds());
    for (const int percentage : {100, 50}) {
        session->Context().SetDimSettings(percentage < 100, percentage);
        // The kind of drawing changes every two frames: noise in 0 and 1, fills in 2 and 3, blends
        // in 4 and 5, then again. So each kind follows itself as well as another one. The
        // rectangle moves by 9 and 7 pixels and overlaps the one before, where a wrong order would
        // show.
        for (int frame = 0; frame < 12; ++frame) {
            const RECT rect = RectAt(frame * 9, frame * 7, 40, 40);
            if (frame / 2 % 3 == 0) {
                Draw(rect);
            } else if (frame / 2 % 3 == 1) {
                Fill(rect, 0x111111 * frame);
            } else {
                // Blends are drawn by Direct3D 11 whatever the mode.
                using tev::gfx::BitBltFlags;
                ASSERT_TRUE(session->Primary().CmdBitBlt(nullptr, nullptr, {rect.left, rect.top},
                                                         BitBltFlags::kSourceSurface | BitBltFlags::kBlend, &layer,
                                                         nullptr, nullptr, 0, kSourceCopy, nullptr, nullptr));
                // The layer has a single colour, so a plain fill gives the expected result of the
                // blend.
                picture.Fill(rect, 0x336699);
            }
            EndFrame();
        }
        EXPECT_TRUE(ShowsDimmed(percentage));
    }
}

INSTANTIATE_TEST_SUITE_P(, SwapChain, testing::Values(kQueues, kDirect3D12), testing::PrintToStringParamName());

}  // namespace
}  // namespace test

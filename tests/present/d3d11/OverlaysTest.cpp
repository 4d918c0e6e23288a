/*
 * Runs the shared overlay scenarios in several modes, then checks dimming and the copy of the
 * picture that overlays are drawn on. The tests draw through the fixture, which keeps the undimmed
 * picture, end a frame, and ask ShowsDimmed for the percentage that should be in force. Faults are
 * set right before the frame they are meant for, because a kOnce fault is spent on the next
 * matching call.
 */
#include "tests/support/D3D11Modes.h"

namespace test {

INSTANTIATE_SCENARIOS(Overlays, In(kPlain), In(kQueues), In({.name = "CopyQueue", .queues = kCopyQueue}),
                      In(kDirect3D12));

namespace {

class Dimming : public InMode {};

TEST_P(Dimming, EndsEvenWhenAnOverlayIsWantedButNotEnabled) {
    Start([](SessionOptions& options) {
        options.configure = [](auto& context) {
            context.SetVisualInst(1);
            context.SetEnableOverlay(0);
        };
    });
    Draw(picture.Bounds());
    // Going back to 100 is the point of the test: dimming has to end although the overlay settings
    // from the start remain. Two frames at each step show that the state also lasts beyond the
    // change.
    for (const int percentage : {100, 50, 100}) {
        session->Context().SetDimSettings(percentage < 100, percentage);
        for (int frame = 0; frame < 2; ++frame) {
            Draw(RectAt(percentage, frame * 50, 40, 30));
            EndFrame();
            ASSERT_TRUE(ShowsDimmed(percentage));
        }
    }
}

TEST_P(Dimming, ThePictureGoesOnWithoutMemoryForTheCopyAndIsDimmedOnceThereIs) {
    for (const bool seamless : {false, true}) {
        SCOPED_TRACE(seamless ? "seamless" : "windowed");
        // The second round gets a new session in the same environment, which is why the failure
        // count below goes from 1 to 2.
        Start();
        if (seamless) {
            session->SetSeamless(true);
            session->host.seamless.Open(picture.Bounds(), picture.Bounds());
        }
        Draw(picture.Bounds());
        EndFrame();
        session->Context().SetDimSettings(1, 50);
        Fill({10, 10, 50, 50}, 0xFF8040);
        // Set after the fill, so that the texture that cannot be created is one that ending the
        // frame asks for.
        env->platform->FailCall("ID3D11Device::CreateTexture2D", E_OUTOFMEMORY, standins::kOnce);
        EndFrame();
        EXPECT_EQ(env->log.Count("DrawOverlays failed."), seamless ? 2u : 1u);
        ASSERT_TRUE(ShowsDimmed(100));

        // Only 20 by 20 pixels change, yet the whole picture must come out dimmed, as the copy is
        // made anew.
        Draw({100, 100, 120, 120});
        EndFrame();
        EXPECT_TRUE(ShowsDimmed(50));
    }
}

INSTANTIATE_TEST_SUITE_P(, Dimming, testing::Values(kPlain, kDirect3D12), testing::PrintToStringParamName());

// The copy with the overlays is refreshed on a queue that no drawing expects there. The stand-ins check the order.
class OverlayRefresh : public InMode {};

TEST_P(OverlayRefresh, IsNotOvertakenByDrawingWhenNoWindowPresents) {
    Start([](SessionOptions& options) { options.companions = {sample::kVisualizationPlugIn}; });
    session->Scroll({100, 100}, {});
    Draw(picture.Bounds());
    EndFrame();
    for (int frame = 0; frame < 8; ++frame) {
        // Lies wholly outside the 100 by 100 view, so these flushes give the window nothing to
        // present.
        Draw(RectAt(200, 150, 40, 40));
        EXPECT_EQ(session->Renderer().Flush(false, nullptr, &session->Primary()), RenderResult::Done);
    }
    session->ShowUnscaled();
    EndFrame();
    Draw({0, 0, 2, 2});
    EndFrame();
    EXPECT_TRUE(ScreenShows(picture));
}

TEST_P(OverlayRefresh, FallsToDirect3D11WhenItsQueueFails) {
    Start();
    Draw(picture.Bounds());
    session->Context().SetDimSettings(1, 50);
    // Covers a failure after a good frame, a second one in a row, and the return to normal.
    for (const bool failing : {false, true, true, false}) {
        Draw(RectAt(30, 20, 90, 70));
        // Gets the pending drawing out of the way, so that the fault set next is left for the
        // overlay's copy.
        ASSERT_TRUE(session->Primary().PerformPendingOperations());
        if (failing)
            env->platform->FailCall("ID3D12GraphicsCommandList::Reset", E_OUTOFMEMORY, standins::kOnce);
        EndFrame();
        ASSERT_TRUE(ShowsDimmed(50));
    }
    EXPECT_EQ(env->log.Count("BeginOverlay :: Direct3D12Queue::CopyTextureRects Failed"), 2u);
}

INSTANTIATE_TEST_SUITE_P(, OverlayRefresh, testing::Values(kQueues, kDirect3D12), testing::PrintToStringParamName());

}  // namespace
}  // namespace test

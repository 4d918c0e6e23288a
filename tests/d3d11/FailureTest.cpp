// A copy engine or a batch that fails, and a device that is removed.
#include "tests/support/D3D11Modes.h"

namespace test {
namespace {

using namespace tev::gfx;

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// A frame with every kind of work that the queues do, each step of which depends on the ones before.
class Scene {
public:
    explicit Scene(Session& session)
        : session_(session), primary_(session.Primary()), other_(session.CreateSurface(1, 32, 32)) {}

    testing::AssertionResult Draw(uint32_t seed) {
        picture = Noise(kWidth, kHeight, seed);
        const Image tile = Noise(32, 32, seed + 100);
        bool drawn = DrawImage(primary_, picture, 0, 0) && DrawImage(primary_, tile, 50, 20);
        picture.Paste(tile, 50, 20);

        const _QWPoint from = {0, 3};
        const _QWPoint to = {0, 0};
        drawn = drawn && primary_.CmdSrcToSrcBitBlt(&to, &from, kWidth, kHeight - 3, kSourceCopy, nullptr, nullptr);
        picture.Paste(picture.Crop({0, 3, kWidth, kHeight}), 0, 0);

        drawn = drawn && DrawFill(primary_, RectAt(5, 5, 60, 20), seed) && DrawImage(other_, tile, 0, 0) &&
                primary_.CmdBitBlt(nullptr, nullptr, {10, 10}, BitBltFlags::kSourceSurface, &other_, nullptr, nullptr,
                                   0, kSourceCopy, nullptr, nullptr) &&
                DrawImage(primary_, tile, 30, 30);
        picture.Fill(RectAt(5, 5, 60, 20), seed);
        picture.Paste(tile, 10, 10);
        picture.Paste(tile, 30, 30);
        return drawn ? testing::AssertionSuccess() : testing::AssertionFailure() << "a command was refused";
    }

    // Draws the frame and presents it, and the screen comes to show it.
    testing::AssertionResult Shows(uint32_t seed) {
        if (testing::AssertionResult drawn = Draw(seed); !drawn)
            return drawn;
        if (session_.EndFrame() != RenderResult::Done)
            return testing::AssertionFailure() << "the frame was not presented";
        return ScreenShows(picture);
    }

    Image picture;

private:
    Session& session_;
    GfxSurface& primary_;
    GfxSurface& other_;
};

// The renderer anew with a scene, and the call failing over that range of its uses from now on.
Scene RestartFailing(ModeSession& session, const char* call, standins::FaultRange range) {
    session.platform->ClearFaults();
    session->StopRenderer();
    session->StartRenderer();
    Scene scene(*session);
    session.platform->ResetCounters();
    session.platform->FailCall(call, E_FAIL, range);
    return scene;
}

// Each call in turn starts to fail at each of its uses in the frame, and goes on failing unless it is a signal, without
// which nothing could be put in order.
TEST(FailingCopyEngine, FallsBackWithNoPixelLost) {
    const std::pair<const char*, uint64_t> faults[] = {{"ID3D12GraphicsCommandList::Close", UINT64_MAX},
                                                       {"ID3D12CommandAllocator::Reset", UINT64_MAX},
                                                       {"ID3D12Device::CreateCommittedResource", UINT64_MAX},
                                                       {"ID3D12CommandQueue::Signal", 1}};
    const Mode modes[] = {
        kQueues,
        {.name = "Batched", .queues = kAllQueues, .batched = true},
        {.name = "Recorded", .queues = kAllQueues, .settings = {{L"D3DCommandExecuteOption", 0}}},
        {.name = "RecordedInOneList", .queues = kDirectQueue, .settings = {{L"D3DCommandExecuteOption", 1}}}};
    for (const Mode& mode : modes) {
        ModeSession session(mode, kWidth, kHeight);
        for (const auto& [call, count] : faults) {
            uint64_t skip = 0;
            for (;; ++skip) {
                SCOPED_TRACE(testing::Message() << call << " after " << skip << ", " << mode);
                Scene scene = RestartFailing(session, call, {skip, count});
                ASSERT_TRUE(scene.Shows(1));
                if (session.platform->GetCounters().faultsInjected == 0)
                    break;
                ASSERT_TRUE(scene.Shows(2));
            }
            EXPECT_GT(skip, 1u) << call;
        }
    }
}

TEST(FailingCopyEngine, WithoutRecoveryFailsForGoodButKeepsWhatItHadAccepted) {
    ModeSession session({.queues = kAllQueues, .batched = true, .settings = {{L"D3DRecoverCopyEngineFailure", 0}}},
                        kWidth, kHeight);
    GfxSurface& surface = session->Primary();
    GfxSurface& other = session->CreateSurface(1, 32, 32);
    const auto copyFromOther = [&] {
        return surface.CmdBitBlt(nullptr, nullptr, {}, BitBltFlags::kSourceSurface, &other, nullptr, nullptr, 0,
                                 kSourceCopy, nullptr, nullptr);
    };
    const Image picture = Noise(kWidth, kHeight, 1);
    ASSERT_TRUE(DrawImage(surface, picture, 0, 0));
    session.platform->FailCall("ID3D12GraphicsCommandList::Close");
    EXPECT_FALSE(copyFromOther());
    session.platform->ClearFaults();
    EXPECT_FALSE(copyFromOther());
    EXPECT_FALSE(DrawImage(surface, Image(8, 8), 0, 0));
    EXPECT_TRUE(SameImage(ReadBack(surface), picture));
}

TEST(FailingCopyEngine, ASurfaceWithoutOneStaysInOrderWithThoseThatHaveOne) {
    ModeSession session({.queues = kAllQueues});
    // Of the stream's two off-screen surfaces, the first gets no engine.
    session.platform->FailCall("ID3D12Device::OpenSharedHandle", E_FAIL, standins::kOnce);
    EXPECT_TRUE(StreamReadsBack(*session, StreamProfile::D3D11Whole(false), 5, 150));
    EXPECT_EQ(session.log.Count("Copy Engine (OSS Dest) d3d12 initialization failed."), 1u);
}

// A write that fails in the middle of a batch costs at most the command that it served: the next frame is whole.
TEST(FailingBatch, AWriteThatFailsHalfwayLeavesTheNextFrameWhole) {
    const Mode modes[] = {{.name = "Batched", .batched = true},
                          {.name = "QueuesBatched", .queues = kAllQueues, .batched = true}};
    for (const Mode& mode : modes) {
        ModeSession session(mode, kWidth, kHeight);
        uint64_t skip = 0;
        for (;; ++skip) {
            SCOPED_TRACE(testing::Message() << "Map after " << skip << ", " << mode);
            Scene scene = RestartFailing(session, "Map", {skip, 1});
            // Whether or not all of it is accepted.
            scene.Draw(1);
            session->EndFrame();
            if (session.platform->GetCounters().faultsInjected == 0)
                break;
            ASSERT_TRUE(scene.Shows(2));
        }
        EXPECT_GT(skip, 1u) << mode;
    }
}

// The commands were accepted long before, so only the flush can tell.
TEST(FailingBatch, IsReportedByTheFlush) {
    ModeSession session({.batched = true, .settings = {{L"D3DCommandExecuteOption", 0}}}, kWidth, kHeight);
    ASSERT_TRUE(DrawFill(session->Primary(), RectAt(0, 0, 8, 8), 0x336699));
    ASSERT_TRUE(DrawImage(session->Primary(), Noise(8, 8, 1), 0, 0));
    session.platform->FailCall("FinishCommandList", E_FAIL, standins::kOnce);
    EXPECT_EQ(session->EndFrame(), RenderResult::StepFailed);

    Scene scene(*session);
    ASSERT_TRUE(scene.Draw(2));
    ASSERT_EQ(session->EndFrame(), RenderResult::Done);
    EXPECT_TRUE(ScreenShows(scene.picture));
}

TEST(FailingCopyEngine, FlushSurfacesWaitsForTheQueuesAndGivesUpWhenTheyStandStill) {
    ModeSession session({.queues = kAllQueues}, kWidth, kHeight);
    ASSERT_TRUE(DrawFill(session->Primary(), {0, 0, 8, 8}, 0x123456));
    session.platform->StallFences(true);
    EXPECT_FALSE(session->Renderer().FlushSurfaces());
    session.platform->StallFences(false);
    EXPECT_TRUE(session->Renderer().FlushSurfaces());
}

TEST(RemovedDevice, IsReportedByTheFlushAndTheNextRendererDraws) {
    const Mode modes[] = {{.name = "D3D11"},
                          {.name = "Bypass", .bypass = true},
                          {.name = "Queues", .queues = kAllQueues, .batched = true},
                          {.name = "D3D12Windows", .queues = kAllQueues, .d3d12Windows = true}};
    for (const Mode& mode : modes) {
        ModeSession session(mode, kWidth, kHeight);
        for (const bool inMidFrame : {true, false}) {
            SCOPED_TRACE(testing::Message() << mode << (inMidFrame ? ", in mid-frame" : ", between frames"));
            Scene scene(*session);
            ASSERT_TRUE(scene.Draw(1));
            ASSERT_EQ(session->EndFrame(), RenderResult::Done);
            ASSERT_TRUE(ScreenShows(scene.picture));
            if (inMidFrame)
                ASSERT_TRUE(scene.Draw(2));
            session.platform->RemoveDevices();
            // Whether or not any of this is accepted.
            scene.Draw(3);
            EXPECT_EQ(session->EndFrame(), RenderResult::DeviceRemoved);
            session->StopRenderer();
            session->StartRenderer();
        }
        Scene scene(*session);
        ASSERT_TRUE(scene.Draw(4));
        ASSERT_EQ(session->EndFrame(), RenderResult::Done);
        EXPECT_TRUE(ScreenShows(scene.picture));
    }
}

}  // namespace
}  // namespace test

// Decoders on threads of their own, while the swap chains that they write into come and go.
#include <thread>

#include "tests/video/Playback.h"

namespace test {
namespace {

using Bypass = Playback;

INSTANTIATE_TEST_SUITE_P(, Bypass, testing::Values(kD3D9Bypass, renderers::kD3D11Bypass),
                         testing::PrintToStringParamName());

TEST_P(Bypass, SurvivesDecodingAndDecodersComingAndGoingWhileTheWindowsChange) {
    Session& session = Start();
    kelvor::Control& library = kelvor::LoadedControl();
    const Video steady(session, kOddPlace);
    // One thread decodes, and another makes and releases decoders, while this one makes the change and presents.
    const auto amidVideo = [&](const std::function<void()>& change) {
        const auto repeat = [](auto play) {
            return std::jthread([play] {
                Image ignored;
                for (int frame = 0; frame < 6; ++frame)
                    EXPECT_TRUE(play(ignored));
            });
        };
        const std::jthread decoding = repeat([&](Image& picture) { return steady.Play(1, picture); });
        const std::jthread churning = repeat([&](Image& picture) { return Video(session, kCorner).Play(2, picture); });
        change();
        EXPECT_TRUE(DrawFill(session.Primary(), {0, 0, 4, 4}, 0));  // so that there is something to present
        EXPECT_EQ(session.EndFrame(), RenderResult::Done);
    };
    for (int round = 0; round < 2; ++round) {
        for (const uint8_t dimmed : {1, 0})
            amidVideo([&] { session.Context().SetDimSettings(dimmed, 50); });
        amidVideo([&] { session.Scale({200, 150}); });
        amidVideo([&] { session.ShowUnscaled(); });
    }
    amidVideo([&] { session.Scroll({160, 120}, {8, 8}); });
    EXPECT_EQ(library.overlappingCalls, 0);
    EXPECT_GT(library.swapChainFrames, 0);
    EXPECT_GE(library.detaches, 3) << "once for each dimming, and once for the scrolling";

    session.ShowUnscaled();
    EXPECT_TRUE(DrawImage(session.Primary(), picture_, 0, 0));
    EXPECT_TRUE(steady.Play(3, picture_));
    EXPECT_TRUE(FrameShows());
}

}  // namespace
}  // namespace test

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
    Start();
    Draw(picture.Bounds());
    EndFrame();
    session->Context().SetDimSettings(1, 50);
    Fill({10, 10, 50, 50}, 0xFF8040);
    env->platform->FailCall("ID3D11Device::CreateTexture2D", E_OUTOFMEMORY, standins::kOnce);
    EndFrame();
    EXPECT_TRUE(env->log.Has("DrawOverlays failed."));
    ASSERT_TRUE(ShowsDimmed(100));

    Draw({100, 100, 120, 120});
    EndFrame();
    EXPECT_TRUE(ShowsDimmed(50));
}

INSTANTIATE_TEST_SUITE_P(, Dimming, testing::Values(kPlain, kDirect3D12), testing::PrintToStringParamName());

}  // namespace
}  // namespace test

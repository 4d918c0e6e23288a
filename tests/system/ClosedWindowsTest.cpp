// Seamless windows that the host has closed, on Wine's own devices. There a swap chain made on the handle of a closed
// window is accepted; its present then fails, and the device skips the draws that follow while reporting success.
#include "tests/support/LogCapture.h"
#include "tests/support/PlainWine.h"
#include "tests/support/hostile/GoneWindows.h"

namespace test {
namespace {

constexpr uint32_t kWidth = 200;
constexpr uint32_t kHeight = 150;
constexpr RECT kClosedPlace = RectAt(30, 20, 100, 80);
constexpr RECT kOpenPlace = RectAt(90, 60, 80, 70);

class ClosedWindows : public OnPlainWine {
protected:
    ClosedWindows() {
        session.emplace(Options([](SessionOptions& options) {
            options.width = kWidth;
            options.height = kHeight;
        }));
        Frame();
        session->SetSeamless(true);
    }

    // A fill and an upload, then a flush and a read-back.
    void Frame() {
        tev::gfx::GfxSurface& primary = session->Primary();
        const RECT fill = RectAt(7 * (frame_ % 20), 5 * (frame_ % 20), 60, 40);
        const Pixel color = 0x102030 * (frame_ + 1);
        picture.Fill(fill, color);
        EXPECT_TRUE(DrawFill(primary, fill, color));

        const Image image = Noise(50, 30, ++frame_);
        const POINT at = {static_cast<LONG>(kWidth - image.width - frame_ % 40), static_cast<LONG>(frame_ % 30)};
        picture.Paste(image, at.x, at.y);
        EXPECT_TRUE(DrawImage(primary, image, at.x, at.y));

        EXPECT_EQ(session->EndFrame(), RenderResult::Done) << "in frame " << frame_;
        ExpectReadBack();
    }

    // Wine's own Direct3D 9 now and then gives the first read after a present one step old, so a second read is the
    // one that counts there.
    void ExpectReadBack() {
        Image shown = ReadBack(session->Primary());
        if (shown != picture && GetParam().options.renderer == RendererType::D3D9)
            shown = ReadBack(session->Primary());
        EXPECT_TRUE(SameImage(shown, picture)) << "in frame " << frame_;
    }

    void FramesThatReadBack() {
        for (int frame = 0; frame < 4 && !HasFailure(); ++frame)
            Frame();
    }

    void Register(GoneWindows& gone) { session->library.GfxRegisterSeamless(&session->Renderer(), gone.Head()); }

private:
    uint32_t frame_ = 0;

protected:
    LogCapture log;
    std::optional<Session> session;
    Image picture = Image(kWidth, kHeight);
};

TEST_P(ClosedWindows, AListThatNamesAClosedWindowGetsNoTargetForIt) {
    GoneWindows gone(session->host, kClosedPlace, kClosedPlace);
    Register(gone);
    FramesThatReadBack();
    EXPECT_TRUE(log.Has("is not a window, it gets no seamless render target"));
}

TEST_P(ClosedWindows, AWindowThatClosesAfterItsTargetWasMadeLosesTheTarget) {
    const HWND closing = session->host.seamless.Open(kClosedPlace, kClosedPlace);
    session->host.seamless.Open(kOpenPlace, kOpenPlace);
    Frame();
    EXPECT_FALSE(log.Has("gets no seamless render target"));

    // The host destroys the window and leaves its record in the list.
    session->host.windows.Close(closing);
    FramesThatReadBack();
    EXPECT_TRUE(log.Has("has gone, its seamless render target is released"));
}

INSTANTIATE_TEST_SUITE_P(, ClosedWindows, testing::ValuesIn(kPlainWineKinds), testing::PrintToStringParamName());

}  // namespace
}  // namespace test

// Windows that have gone while the session lives, on Wine's own devices: seamless windows that the host has closed,
// before a frame or in the middle of one, and render windows. There a swap chain made on the handle of a closed window
// is accepted; its present then fails, and the device skips the draws that follow while reporting success.
#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/PlainWine.h"
#include "tests/support/WineHooks.h"
#include "tests/support/hostile/GoneWindows.h"

namespace test {
namespace {

constexpr uint32_t kWidth = 200;
constexpr uint32_t kHeight = 150;
constexpr RECT kClosedPlace = RectAt(30, 20, 100, 80);
constexpr RECT kOpenPlace = RectAt(90, 60, 80, 70);

class ClosingWindows : public OnPlainWine {
protected:
    ClosingWindows() {
        session.emplace(Options([](SessionOptions& options) {
            options.width = kWidth;
            options.height = kHeight;
        }));
        Frame();
    }

    // A fill and an upload, then a flush and a read-back.
    void Frame() {
        Draw();
        EXPECT_EQ(session->EndFrame(), RenderResult::Done) << "in frame " << frame_;
        ExpectReadBack();
    }

    void Draw() {
        tev::gfx::GfxSurface& primary = session->Primary();
        const RECT fill = RectAt(7 * (frame_ % 20), 5 * (frame_ % 20), 60, 40);
        const Pixel color = 0x102030 * (frame_ + 1);
        picture.Fill(fill, color);
        EXPECT_TRUE(DrawFill(primary, fill, color));

        const Image image = Noise(50, 30, ++frame_);
        const POINT at = {static_cast<LONG>(kWidth - image.width - frame_ % 40), static_cast<LONG>(frame_ % 30)};
        picture.Paste(image, at.x, at.y);
        EXPECT_TRUE(DrawImage(primary, image, at.x, at.y));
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

class ClosedWindows : public ClosingWindows {
protected:
    ClosedWindows() { session->SetSeamless(true); }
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

// The host closes windows at a call of Wine's swap chains, on the thread that makes the call, as its own window thread
// may at any moment; their records stay in its list. Counts the calls that name a window which had gone before they
// were made.
class ClosingAtSwapChainCalls : public WineHooks {
public:
    explicit ClosingAtSwapChainCalls(sample::WindowThread& windows) : windows_(windows) {
        Listen([this](Call call, tev::gfx::PixelSize, HWND window) { Heard(call, window); });
    }
    ClosingAtSwapChainCalls(const ClosingAtSwapChainCalls&) = delete;
    ClosingAtSwapChainCalls& operator=(const ClosingAtSwapChainCalls&) = delete;
    ~ClosingAtSwapChainCalls() { Listen({}); }

    // At the next `call` on a swap chain of `window`, the windows `closing` go.
    void CloseAt(Call call, HWND window, std::vector<HWND> closing) {
        at_ = {call, window};
        closing_ = std::move(closing);
        armed_ = true;
    }

    bool Closed() const { return closed_; }
    int CallsToGoneWindows() const { return callsToGoneWindows_; }
    int Calls(Call call) const { return calls_[static_cast<size_t>(call)]; }

private:
    struct Moment {
        Call call = Call::Make;
        HWND window = nullptr;
    };

    void Heard(Call call, HWND window) {
        ++calls_[static_cast<size_t>(call)];
        if (!IsWindow(window))
            ++callsToGoneWindows_;
        if (!armed_ || call != at_.call || window != at_.window || !armed_.exchange(false))
            return;
        for (const HWND gone : closing_)
            windows_.Close(gone);
        closed_ = true;
    }

    sample::WindowThread& windows_;
    Moment at_;
    std::vector<HWND> closing_;
    std::atomic<bool> armed_ = false;
    std::atomic<bool> closed_ = false;
    std::atomic<int> callsToGoneWindows_ = 0;
    std::array<std::atomic<int>, static_cast<size_t>(Call::Present) + 1> calls_ = {};  // one for each kind of call
};

// The render windows outside seamless mode. The host's main window may go while the session lives, and take them along.
class ClosedRenderWindows : public ClosingWindows {
protected:
    HWND RenderWindow() const { return GetWindow(session->host.MainWindow(), GW_CHILD); }

    // Counted from here on.
    int Presents() const { return swapChains.Calls(WineHooks::Call::Present) - presentsBefore_; }

    ClosingAtSwapChainCalls swapChains{session->host.windows};

private:
    int presentsBefore_ = swapChains.Calls(WineHooks::Call::Present);
};

// The frames are drawn, and not shown. The Direct3D 9 renderer's device was made on the main window, and Wine does not
// keep its picture once that window has gone.
TEST_P(ClosedRenderWindows, AfterTheMainWindowHasGoneNoFrameIsShownAndNoneIsPresentedToIt) {
    const HWND window = RenderWindow();
    ASSERT_TRUE(IsWindow(window));
    session->host.windows.Close(session->host.MainWindow());
    // Its thread takes the render window along when it next looks at its messages.
    ASSERT_TRUE(Eventually([&] {
        return IsWindow(window) ? testing::AssertionFailure() << "the render window is still there"
                                : testing::AssertionSuccess();
    }));
    for (int frame = 0; frame < 3; ++frame) {
        Draw();
        EXPECT_NE(session->EndFrame(), RenderResult::Done) << "in frame " << frame;
        if (GetParam().options.renderer != RendererType::D3D9)
            ExpectReadBack();
    }
    EXPECT_EQ(swapChains.CallsToGoneWindows(), 0);
    EXPECT_EQ(log.Count("has gone, it gets no present."), 3U) << log.Text();
}

// Another program asks a render window to close. It stays, and goes on showing each frame.
TEST_P(ClosedRenderWindows, ARenderWindowStaysWhenAskedToClose) {
    const HWND window = RenderWindow();
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));
    FramesThatReadBack();
    EXPECT_EQ(swapChains.CallsToGoneWindows(), 0);
    if (GetParam().presenter == Presenter::Gdi)
        EXPECT_TRUE(ScreenShows(picture));
    else
        EXPECT_EQ(Presents(), 4);
}

INSTANTIATE_TEST_SUITE_P(, ClosedRenderWindows, testing::ValuesIn(kPlainWineKinds), testing::PrintToStringParamName());

// Each frame's drawing reaches into all three, so that each presents in every frame.
constexpr RECT kLeftPlace = RectAt(0, 0, 100, 80);
constexpr RECT kWholePlace = RectAt(0, 0, kWidth, kHeight);
constexpr RECT kRightPlace = RectAt(100, 0, 100, 70);

class WindowsClosingMidFrame : public ClosedWindows {
protected:
    HWND Open(const RECT& place) { return session->host.seamless.Open(place, place); }

    // All that follows reads back right, and no more than `lost` calls went to a window that had gone: none unless
    // it went while the DLL used its swap chain, when nothing could have told it.
    void ExpectFramesThatReadBackAfterTheClose(int lost = 0) {
        FramesThatReadBack();
        EXPECT_TRUE(swapChains.Closed());
        EXPECT_EQ(swapChains.CallsToGoneWindows(), lost);
    }

    ClosingAtSwapChainCalls swapChains{session->host.windows};
};

// One window of the list has presented in this frame when it goes, the other has yet to.
TEST_P(WindowsClosingMidFrame, WindowsThatCloseWhileAnotherPresentsGetNoMorePresents) {
    const HWND earlier = Open(kLeftPlace);
    const HWND presenting = Open(kWholePlace);
    const HWND later = Open(kRightPlace);
    Frame();
    swapChains.CloseAt(WineHooks::Call::Present, presenting, {earlier, later});
    ExpectFramesThatReadBackAfterTheClose();
    EXPECT_EQ(log.Count("has gone, its seamless render target is released"), 2U) << log.Text();
}

TEST_P(WindowsClosingMidFrame, AWindowThatClosesWhileItsSwapChainIsMadeGetsNoPresent) {
    Open(kWholePlace);
    Frame();
    const HWND closing = Open(kRightPlace);
    swapChains.CloseAt(WineHooks::Call::Make, closing, {closing});
    ExpectFramesThatReadBackAfterTheClose();
    EXPECT_TRUE(log.Has("is not a window, it gets no seamless render target"));
}

// It goes after the DLL has last looked, while its picture is put into its swap chain after another window's: that
// present is lost with the window, and what the device draws next is not.
TEST_P(WindowsClosingMidFrame, AWindowThatClosesWhileItPresentsIsLetGoOfBeforeTheNextFrame) {
    Open(kLeftPlace);
    const HWND closing = Open(kWholePlace);
    Frame();
    swapChains.CloseAt(WineHooks::Call::Buffer, closing, {closing});
    ExpectFramesThatReadBackAfterTheClose(1);
    EXPECT_TRUE(log.Has("has gone, its seamless render target is released"));
}

INSTANTIATE_TEST_SUITE_P(, WindowsClosingMidFrame, testing::ValuesIn(KindsWithSwapChains(kPlainWineKinds)),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace test

#include "tests/robustness/WatchedLibrary.h"
#include "tests/support/LogCapture.h"
#include "tests/support/scenarios/Scenarios.h"

namespace test {
namespace {

// The session's origin on the local screen, so that the two kinds of coordinates cannot be mixed up unnoticed.
constexpr POINT kOrigin = {400, 300};

RECT OnScreen(const RECT& sessionRect) {
    return tev::gfx::Moved(sessionRect, kOrigin.x, kOrigin.y);
}

POINT CornerOnScreen(const RECT& sessionRect) {
    return {sessionRect.left + kOrigin.x, sessionRect.top + kOrigin.y};
}

testing::AssertionResult WindowsShow(const Image& picture, const std::vector<RECT>& windows, int tolerance = 0) {
    for (const RECT& window : windows) {
        const RECT visible = tev::gfx::Intersection(window, picture.Bounds());
        if (auto result = ScreenShows(picture.Crop(visible), CornerOnScreen(visible), tolerance); !result)
            return result;
    }
    return testing::AssertionSuccess();
}

// The line that the present device of a renderer logs when a window of that size gets no target.
std::string NoTargetLine(RendererType renderer, tev::gfx::PresentDeviceKind presentDevice, const RECT& window) {
    const auto failed = [&](const std::string& device, const std::string& made) {
        return "tev::gfx::" + device + "::CreateSeamlessRenderTarget :: failed to " + made +
               ", width = " + std::to_string(tev::gfx::Width(window)) +
               ", height = " + std::to_string(tev::gfx::Height(window));
    };
    const std::string d3d11 = failed("D3D11PresentDevice", "create D3D11SeamlessRenderTarget");
    const std::string hybrid = failed("D3D11HybridPresentDevice", "create D3D11SeamlessRenderTarget");
    const std::string d3d9 = failed("D3D9PresentDevice", "allocate D3D9SeamlessRenderTarget");
    switch (renderer) {
        case RendererType::Gdi:
            return "tev::gfx::GDIPresentDevice::CreateSeamlessRenderTarget :: failed to create SeamlessRenderTarget.";
        case RendererType::GdiHybrid:
            return presentDevice == tev::gfx::PresentDeviceKind::D3D9 ? d3d9 : hybrid;
        case RendererType::D3D9:
            return d3d9;
        case RendererType::D3D9Hybrid:
            return hybrid;
        case RendererType::D3D11:
        case RendererType::D3D11Hybrid:
            return d3d11;
    }
    return "no present device for renderer " + std::to_string(static_cast<uint32_t>(renderer));
}

// On the primary surface and on `picture` alike, without ending the frame.
void Change(Session& session, Image& picture, const RECT& rect, Pixel color) {
    picture.Fill(rect, color);
    ASSERT_TRUE(DrawFill(session.Primary(), rect, color));
}

struct SweptFrame {
    RenderResult result = RenderResult::Done;
    std::string log;  // what the frame logged
};

// Ends frames, each drawn first by `draw`, with the Nth allocation of the DLL failing in the Nth frame, until one
// whose log is `wanted`. None when every allocation of a frame has failed in turn without that.
std::optional<SweptFrame> FailAllocationsUntil(Session& session, const LogCapture& log,
                                               const std::function<void(uint64_t n)>& draw,
                                               const std::function<bool(const std::string& frame)>& wanted) {
    WatchedLibrary::Watch(session.library.Module());
    for (uint64_t n = 1;; ++n) {
        draw(n);
        const size_t before = log.Text().size();
        WatchedLibrary::allocations.Start(n);
        const RenderResult result = session.EndFrame();
        if (!WatchedLibrary::allocations.Stop())
            return std::nullopt;
        if (std::string frame = log.Text().substr(before); wanted(frame))
            return SweptFrame{result, std::move(frame)};
    }
}

}  // namespace

bool Seamless::Link() {
    return true;
}

TEST_P(Seamless, WindowsAppearMoveResizeAndClose) {
    Start();
    Draw(Noise(320, 240, 1));
    session->SetSeamless(true);
    sample::SeamlessWindows& list = session->host.seamless;

    const RECT still = RectAt(201, 131, 110, 100);
    RECT moving = RectAt(10, 20, 120, 90);
    list.Open(still, OnScreen(still));
    const HWND window = list.Open(moving, OnScreen(moving));
    const auto bothShow = [&] { return WindowsShow(picture, {still, moving}); };
    ASSERT_TRUE(FollowsChanges(picture.Bounds(), bothShow));

    // Moved, enlarged, over the session's left and top edges, over its right edge, and tiny.
    for (const RECT next : {RectAt(47, 33, 120, 90), RectAt(47, 33, 151, 171), RectAt(-30, -21, 151, 171),
                            RectAt(250, 5, 151, 101), RectAt(60, 60, 11, 40)}) {
        SCOPED_TRACE(next);
        moving = next;
        list.Move(window, moving, OnScreen(moving));
        ASSERT_TRUE(FollowsChanges(picture.Bounds(), bothShow));
    }

    list.Close(window);
    ASSERT_TRUE(FollowsChanges(still, [&] { return WindowsShow(picture, {still}); }));
    EXPECT_TRUE(WindowsShow(Image(320, 240), {moving}));

    session->SetSeamless(false);
    RepaintAll();
    ASSERT_TRUE(ScreenShows(picture));
    EXPECT_TRUE(FollowsChanges(picture.Bounds(), [&] { return ScreenShows(picture); }));
}

TEST_P(Seamless, ANewWindowIsPaintedWithoutAnyDrawing) {
    Start();
    Draw(Noise(320, 240, 1));
    session->SetSeamless(true);
    for (const RECT window : {RectAt(10, 20, 120, 90), RectAt(150, 100, 77, 55)}) {
        session->host.seamless.Open(window, OnScreen(window));
        EXPECT_TRUE(session->ShowsAfterRepaints(picture.Crop(window), CornerOnScreen(window)));
    }
}

// Memory runs out at each allocation of a frame in turn, until the one that was to make the first window's target.
TEST_P(Seamless, AWindowThatGetsNoTargetLeavesTheOthersShown) {
    // Before the session, which may bring a capture of its own that must keep what it has seen.
    const LogCapture log;
    Start();
    Draw(Noise(320, 240, 1));
    const RECT first = RectAt(10, 20, 120, 90);
    const RECT second = RectAt(150, 100, 77, 55);
    const uint32_t firstId = session->host.seamless.Find(session->host.seamless.Open(first, OnScreen(first)))->hostId;
    session->host.seamless.Open(second, OnScreen(second));
    const std::string firstMade = "Render target created for HostId = " + std::to_string(firstId) + ",";
    session->SetSeamless(true);
    Fill(RectAt(0, 0, 2, 2), 0x405060);
    const auto draw = [&](uint64_t n) {
        // Leaving seamless mode lets the targets go, so that the frame has to make them again.
        session->SetSeamless(false);
        session->SetSeamless(true);
        // Inside the second window, which must show it in the very frame.
        Change(*session, picture, RectAt(160, 110, 4, 4), 0x010203 * static_cast<Pixel>(n));
    };
    const auto noFirstTarget = [&](const std::string& frame) {
        return frame.find("CreateSeamlessRenderTarget :: failed to ") != std::string::npos &&
               frame.find(firstMade) == std::string::npos;
    };
    const std::optional<SweptFrame> frame = FailAllocationsUntil(*session, log, draw, noFirstTarget);
    ASSERT_TRUE(frame) << "the first window's target never failed to be made";
    EXPECT_EQ(frame->result, RenderResult::Done);
    EXPECT_TRUE(WindowsShow(picture, {second})) << frame->log;
    const std::string line = NoTargetLine(GetParam().options.renderer, session->Context().GetPresentDevice(), first);
    const bool logged = ("\n" + frame->log).find("\n" + line + "\n") != std::string::npos;
    EXPECT_TRUE(logged) << line << "\nis not a line of\n" << frame->log;
    EXPECT_TRUE(FollowsChanges(picture.Bounds(), [&] { return WindowsShow(picture, {first, second}); }));
}

// Memory runs out at each allocation of a frame in turn, until one that the first window's present made, while every
// window already has its target.
TEST_P(Seamless, AWindowWhosePresentRunsOutOfMemoryLeavesTheOthersShown) {
    const LogCapture log;
    Start();
    Draw(Noise(320, 240, 1));
    sample::SeamlessWindows& list = session->host.seamless;
    const std::vector<RECT> windows = {RectAt(10, 20, 120, 90), RectAt(150, 100, 77, 55), RectAt(240, 10, 61, 70)};
    const uint32_t firstId = list.Find(list.Open(windows.front(), OnScreen(windows.front())))->hostId;
    for (const RECT& window : std::span(windows).subspan(1))
        list.Open(window, OnScreen(window));
    session->SetSeamless(true);
    const auto allShow = [&] { return WindowsShow(picture, windows); };
    ASSERT_TRUE(FollowsChanges(picture.Bounds(), allShow));
    const std::string failed = "RenderSeamlessWindows :: out of memory while presenting HostId = ";
    const auto draw = [&](uint64_t n) {
        // One change inside each window, which each must show in the very frame.
        for (size_t i = 0; i < windows.size(); ++i)
            Change(*session, picture, RectAt(windows[i].left + 3, windows[i].top + 5, 4, 4),
                   static_cast<Pixel>(0x010203 * n + 0x400000 * i));
    };
    const auto firstFailed = [&](const std::string& frame) {
        return frame.find(failed + std::to_string(firstId) + ",") != std::string::npos;
    };
    const std::optional<SweptFrame> frame = FailAllocationsUntil(*session, log, draw, firstFailed);
    ASSERT_TRUE(frame) << "the first window's present never ran out of memory";
    EXPECT_EQ(frame->log.find(failed), frame->log.rfind(failed)) << frame->log;
    EXPECT_EQ(frame->result, RenderResult::StepFailed);
    EXPECT_TRUE(WindowsShow(picture, {windows.begin() + 1, windows.end()})) << frame->log;
    // The next frame changes none of the pixels that the first window missed.
    Fill(RectAt(windows.front().right - 9, windows.front().bottom - 7, 5, 4), 0x203040);
    EXPECT_TRUE(allShow());
    EXPECT_TRUE(FollowsChanges(picture.Bounds(), allShow));
}

TEST_P(Seamless, AWindowShowsTheSurfaceThatIsBoundToIt) {
    Start();
    Draw(Noise(320, 240, 1));
    session->SetSeamless(true);
    sample::SeamlessWindows& list = session->host.seamless;
    const HWND window = list.Open(RectAt(30, 20, 120, 90), OnScreen(RectAt(30, 20, 120, 90)));

    // A window gets a new surface for each size.
    uint32_t id = 0;
    for (RECT place : {RectAt(30, 20, 120, 90), RectAt(5, 45, 161, 123)}) {
        SCOPED_TRACE(place);
        Image own = Noise(place.right - place.left, place.bottom - place.top, ++id);
        list.Move(window, place, OnScreen(place));
        tev::gfx::GfxSurface& surface = session->CreateSurface(id, own.width, own.height);
        surface.SetTargetHandle(false, window);
        ASSERT_TRUE(DrawImage(surface, own, 0, 0));

        for (int frame = 0; frame < 6; ++frame) {
            if (frame == 3) {
                place = tev::gfx::Moved(place, 41, -35);
                list.Move(window, place, OnScreen(place));
            }
            const RECT change = RectAt(frame * 13 + 1, frame * 9, 21, 15);
            own.Fill(change, 0x102030 * frame);
            ASSERT_TRUE(DrawFill(surface, change, 0x102030 * frame));
            ASSERT_EQ(session->EndFrame(), RenderResult::Done);
            ASSERT_TRUE(ScreenShows(own, CornerOnScreen(place))) << "in frame " << frame;
        }

        session->host.windows.Show(window, false);
        session->host.windows.Show(window, true);
        ASSERT_TRUE(session->ShowsAfterRepaints(own, CornerOnScreen(place)));
        session->DestroySurface(surface);
    }

    // With no surface bound any more, the window shows its part of the session again.
    const RECT last = list.Find(window)->sessionRect;
    EXPECT_TRUE(FollowsChanges(last, [&] { return WindowsShow(picture, {last}); }));

    // Outside seamless mode a surface that is still bound does not hold the picture back.
    session->CreateSurface(++id, 10, 10).SetTargetHandle(false, window);
    session->SetSeamless(false);
    RepaintAll();
    EXPECT_TRUE(FollowsChanges(picture.Bounds(), [&] { return ScreenShows(picture); }));
}

// Once a surface is bound to a window, a window without one gets no target; one that had its target before goes on
// showing each change of the session picture.
TEST_P(Seamless, AWindowShownBeforeASurfaceIsBoundToAnotherShowsEachChange) {
    const RECT shared = RectAt(10, 20, 120, 90);
    const RECT bound = RectAt(180, 100, 100, 80);
    Start();
    Draw(Noise(320, 240, 1));
    session->SetSeamless(true);
    sample::SeamlessWindows& list = session->host.seamless;
    list.Open(shared, OnScreen(shared));
    ASSERT_TRUE(FollowsChanges(shared, [&] { return WindowsShow(picture, {shared}); }));

    const Image own = Noise(tev::gfx::Width(bound), tev::gfx::Height(bound), 2);
    tev::gfx::GfxSurface& surface = session->CreateSurface(1, own.width, own.height);
    surface.SetTargetHandle(false, list.Open(bound, OnScreen(bound)));
    ASSERT_TRUE(DrawImage(surface, own, 0, 0));
    EXPECT_TRUE(FollowsChanges(shared, [&] {
        const testing::AssertionResult shows = WindowsShow(picture, {shared});
        return shows ? ScreenShows(own, CornerOnScreen(bound)) : shows;
    }));
    session->DestroySurface(surface);
}

TEST_P(Seamless, WindowsAreDimmedOnce) {
    Start();
    Draw(Noise(320, 240, 1));
    session->SetSeamless(true);
    const RECT window = RectAt(31, 21, 200, 150);
    session->host.seamless.Open(window, OnScreen(window));
    ASSERT_TRUE(FollowsChanges(window, [&] { return WindowsShow(picture, {window}); }));

    session->Context().SetDimSettings(1, 60);
    ASSERT_TRUE(FollowsChanges(window, [&] { return WindowsShow(Dimmed(picture, 60), {window}, kDimTolerance); }));
    session->Context().SetDimSettings(0, 0);
    EXPECT_TRUE(FollowsChanges(window, [&] { return WindowsShow(picture, {window}); }));
}

TEST_P(Seamless, AWindowWithASurfaceOfItsOwnIsDimmedOnce) {
    Start();
    session->SetSeamless(true);
    uint32_t id = 0;
    // The narrow one is too small for some kinds of swap chain.
    for (const RECT place : {RectAt(30, 20, 120, 90), RectAt(200, 40, 11, 60)}) {
        SCOPED_TRACE(place);
        Image own = Noise(place.right - place.left, place.bottom - place.top, ++id);
        tev::gfx::GfxSurface& surface = session->CreateSurface(id, own.width, own.height);
        surface.SetTargetHandle(false, session->host.seamless.Open(place, OnScreen(place)));
        ASSERT_TRUE(DrawImage(surface, own, 0, 0));

        int frame = 0;
        for (const int percentage : {60, 60, 60, 30, 100}) {
            session->Context().SetDimSettings(percentage < 100, percentage);
            const RECT change = RectAt(1, ++frame * 7, 8, 15);
            own.Fill(change, 0x302010 * frame);
            ASSERT_TRUE(DrawFill(surface, change, 0x302010 * frame));
            ASSERT_EQ(session->EndFrame(), RenderResult::Done);
            // Direct2D has no part in this, so the layer is black in every configuration.
            ASSERT_TRUE(ScreenShows(test::Dimmed(own, percentage), CornerOnScreen(place), kDimTolerance)) << frame;
        }
    }
}

}  // namespace test

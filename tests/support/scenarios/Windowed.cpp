#include "sample/Screen.h"
#include "tests/support/scenarios/Scenarios.h"

namespace test {
namespace {

// The second monitor stands to the left of the first, a little lower, but shows the right half of the session.
const std::vector<MonitorRects> kCrossedMonitors = {{{200, 0, 400, 160}, {0, 0, 200, 160}},
                                                    {{0, 20, 200, 140}, {200, 0, 400, 120}}};
// The engine's window coordinates start far from the main window's origin, and its session coordinates left of 0.
const std::vector<MonitorRects> kFarMonitors = {{{1920, 10, 2120, 170}, {-200, 0, 0, 160}},
                                                {{2120, 10, 2320, 130}, {0, 0, 200, 120}}};
// One above the other, showing halves that lie side by side.
const std::vector<MonitorRects> kStackedMonitors = {{{0, 0, 200, 120}, {0, 0, 200, 120}},
                                                    {{0, 120, 200, 240}, {200, 0, 400, 120}}};

Image Tiles(int width, int height) {
    constexpr int kSide = 20;
    const Image colors = Noise(width / kSide, height / kSide, 7);
    Image image(width, height);
    for (int y = 0; y < colors.height; ++y) {
        for (int x = 0; x < colors.width; ++x)
            image.Fill(RectAt(x * kSide, y * kSide, kSide, kSide), colors.At(x, y));
    }
    return image;
}

bool IsFlatAround(const Image& image, int x, int y) {
    constexpr int kReach = 3;
    for (int row = y - kReach; row <= y + kReach; ++row) {
        for (int column = x - kReach; column <= x + kReach; ++column) {
            if (image.Contains(column, row) && image.At(column, row) != image.At(x, y))
                return false;
        }
    }
    return true;
}

// Filters differ, so only pixels that lie away from every change of colour are compared.
testing::AssertionResult ShowsScaled(const Image& picture, SIZE window) {
    return Eventually([&] {
        const Image screen = sample::CaptureScreen({0, 0, window.cx, window.cy});
        Image expected = screen;
        for (int y = 0; y < window.cy; ++y) {
            for (int x = 0; x < window.cx; ++x) {
                const int sourceX = x * picture.width / window.cx;
                const int sourceY = y * picture.height / window.cy;
                if (IsFlatAround(picture, sourceX, sourceY))
                    expected.At(x, y) = picture.At(sourceX, sourceY);
            }
        }
        return SameImage(screen, expected, 1);
    });
}

// The main window stands at the screen's origin, and the picture's at the session's top left corner.
testing::AssertionResult EachMonitorShows(const Image& picture,
                                          const std::vector<MonitorRects>& monitors = kCrossedMonitors) {
    POINT window = {INT32_MAX, INT32_MAX};
    POINT session = window;
    for (const MonitorRects& monitor : monitors) {
        window = {std::min(window.x, monitor.window.left), std::min(window.y, monitor.window.top)};
        session = {std::min(session.x, monitor.session.left), std::min(session.y, monitor.session.top)};
    }
    for (const MonitorRects& monitor : monitors) {
        const RECT part =
            RectAt(monitor.session.left - session.x, monitor.session.top - session.y,
                   monitor.session.right - monitor.session.left, monitor.session.bottom - monitor.session.top);
        const POINT at = {monitor.window.left - window.x, monitor.window.top - window.y};
        if (testing::AssertionResult result = ScreenShows(picture.Crop(part), at); !result)
            return result << " on the monitor at " << monitor.window;
    }
    return testing::AssertionSuccess();
}

}  // namespace

bool Windowed::Link() {
    return true;
}

TEST_P(Windowed, EachOfTwoMonitorsShowsItsPart) {
    Start({.width = 400, .height = 160, .monitors = kCrossedMonitors});
    Draw(Noise(400, 160, 1));
    ASSERT_TRUE(EachMonitorShows(picture));
    EXPECT_TRUE(FollowsChanges({101, 11, 300, 150}, [&] { return EachMonitorShows(picture); }));
}

TEST_P(Windowed, ScalingFillsTheWindowAndEndsWithoutATrace) {
    Start();
    Draw(Tiles(320, 240));
    for (const SIZE window : {SIZE{160, 120}, SIZE{480, 360}, SIZE{251, 307}}) {
        SCOPED_TRACE(testing::Message() << window.cx << 'x' << window.cy);
        session->Scale(window);
        RepaintAll();
        ASSERT_TRUE(ShowsScaled(picture, window));
        ASSERT_TRUE(FollowsChanges(picture.Bounds(), [&] { return ShowsScaled(picture, window); }));
    }
    session->ShowUnscaled();
    RepaintAll();
    ASSERT_TRUE(ScreenShows(picture));
    EXPECT_TRUE(FollowsChanges(picture.Bounds(), [&] { return ScreenShows(picture); }));
}

TEST_P(Windowed, ScrollingShowsTheViewAndEndsWithoutATrace) {
    Start();
    Draw(Noise(320, 240, 1));
    session->ShowUnscaled();  // the same size comes again at the end
    for (const RECT view : {RectAt(0, 0, 150, 100), RectAt(33, 71, 150, 100), RectAt(119, 109, 201, 131)}) {
        SCOPED_TRACE(view);
        // In the middle of a frame.
        const RECT change = RectAt(view.left + 5, view.top + 5, 20, 10);
        picture.Fill(change, 0x405060);
        ASSERT_TRUE(DrawFill(session->Primary(), change, 0x405060));
        session->Scroll({view.right - view.left, view.bottom - view.top}, {view.left, view.top});
        ASSERT_EQ(session->EndFrame(), RenderResult::Done);
        RepaintAll();
        ASSERT_TRUE(ScreenShows(picture.Crop(view)));
        ASSERT_TRUE(FollowsChanges(picture.Bounds(), [&] { return ScreenShows(picture.Crop(view)); }));
    }
    session->ShowUnscaled();
    RepaintAll();
    ASSERT_TRUE(ScreenShows(picture));
    EXPECT_TRUE(FollowsChanges(picture.Bounds(), [&] { return ScreenShows(picture); }));
}

TEST_P(Windowed, TwoMonitorsShareOneWindowWhileScaling) {
    Start({.width = 400, .height = 160, .monitors = kCrossedMonitors});
    Draw(Tiles(400, 160));
    if (GetParam().pictureInWindows)
        picture.Fill({200, 120, 400, 160}, 0);
    session->Scale({300, 120});
    RepaintAll();
    ASSERT_TRUE(ShowsScaled(picture, {300, 120}));

    session->ShowUnscaled();
    RepaintAll();
    ASSERT_TRUE(EachMonitorShows(picture));
    EXPECT_TRUE(FollowsChanges(picture.Bounds(), [&] { return EachMonitorShows(picture); }));
}

// The windows that a mode needs are made anew, and show the picture that Vistrel holds before any repaint is answered:
// each its own part of it, wherever the engine's coordinates start.
TEST_P(Windowed, WindowsMadeForAModeShowThePictureUnasked) {
    const struct {
        const std::vector<MonitorRects>& monitors;
        uint32_t height;  // of the session
    } layouts[] = {{kFarMonitors, 160}, {kStackedMonitors, 120}};
    for (const auto& [monitors, height] : layouts) {
        SCOPED_TRACE(monitors.back().window);
        Start({.width = 400, .height = height, .monitors = monitors});
        Draw(Noise(400, static_cast<int>(height), height));
        ASSERT_TRUE(EachMonitorShows(picture, monitors));
        session->Scale({300, 120});
        session->ShowUnscaled();
        EXPECT_TRUE(EachMonitorShows(picture, monitors));
    }
}

TEST_P(Windowed, AnUncoveredWindowAsksForItsPicture) {
    Start();
    Draw(Noise(320, 240, 1));
    ASSERT_TRUE(FollowsChanges(picture.Bounds(), [&] { return ScreenShows(picture); }));
    const HWND cover = session->host.windows.Open(RectAt(50, 40, 100, 80));
    ASSERT_TRUE(ScreenShows(Image(100, 80), {50, 40}));
    session->host.windows.Close(cover);
    ASSERT_TRUE(session->ShowsAfterRepaints(picture));

    // The system may have kept a copy of the covered pixels, so they are now lost for certain.
    ASSERT_TRUE(FollowsChanges(picture.Bounds(), [&] { return ScreenShows(picture); }));
    const HWND window = GetWindow(session->host.MainWindow(), GW_CHILD);
    const HDC dc = GetDC(window);
    PatBlt(dc, 0, 0, 320, 240, WHITENESS);
    ReleaseDC(window, dc);
    ASSERT_TRUE(ScreenShows(Image(320, 240, 0xFFFFFF)));
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_TRUE(session->ShowsAfterRepaints(picture));
}

TEST_P(Windowed, ASecondRendererTakesOverTheWindowsAndTheMode) {
    Start();
    const RECT view = RectAt(40, 30, 200, 100);
    Draw(Noise(320, 240, 1));
    session->Scroll({200, 100}, {});
    session->StopRenderer();
    session->StartRenderer();
    ASSERT_EQ(session->Renderer().GetRendererType(), GetParam().options.renderer);
    session->Scroll({200, 100}, {view.left, view.top});
    Draw(Noise(320, 240, 2));
    EXPECT_TRUE(ScreenShows(picture.Crop(view)));
}

}  // namespace test

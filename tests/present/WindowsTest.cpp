#include <gtest/gtest.h>

#include "core/Rect.h"
#include "present/devices/GdiDeviceContext.h"
#include "present/targets/GDIWindowRenderTarget.h"
#include "present/targets/GdiBlit.h"
#include "present/windows/Windows.h"
#include "tests/support/Images.h"
#include "tests/support/LinkedHost.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Printers.h"

namespace tev::gfx {
namespace {

const SessionLayout kLayout = {
    .monitors = {{{1920, 10, 2020, 110}, {-100, 0, 0, 100}}, {{2020, 10, 2140, 90}, {0, 0, 120, 80}}}};

std::string ClassOf(const std::shared_ptr<IWindow>& window) {
    char name[64] = {};
    GetClassNameA(window->GetHwnd(), name, sizeof(name));
    return name;
}

RECT ClientRectOf(const std::shared_ptr<IWindow>& window) {
    RECT rect = {};
    GetClientRect(window->GetHwnd(), &rect);
    return rect;
}

class RenderWindows : public testing::Test {
protected:
    std::shared_ptr<Windows> Start(bool singleWindow = false, bool useParent = false) {
        auto set = std::make_shared<Windows>();
        EXPECT_TRUE(set->Init(host.MainWindow(), kLayout, singleWindow, useParent));
        return set;
    }

    testing::AssertionResult AsksToRepaint(HWND window, const RECT& box) {
        return test::Eventually([&] {
            return testing::AssertionResult(std::ranges::any_of(host.TakeRepaintRequests(), [&](const auto& request) {
                return request.window == window && request.box == box && request.virtualChannel == GetVirtualChannel();
            }));
        });
    }

    test::LinkedHost host;
};

TEST_F(RenderWindows, OneForEachMonitorOnTheirOwnThread) {
    g_virtualChannel = 9;
    auto set = Start();
    ASSERT_EQ(set->GetWindowCount(), 2u);
    const std::shared_ptr<IWindow> second = set->GetWindow(1);
    const HWND hwnd = second->GetHwnd();
    EXPECT_EQ(second->GetWindowRect(), (RECT{100, 0, 220, 80}));
    EXPECT_EQ(ClientRectOf(second), (RECT{0, 0, 120, 80}));
    EXPECT_EQ(ClassOf(second), "Vistrel2");
    EXPECT_EQ(GetParent(hwnd), host.MainWindow());
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE), 0x5E000000);
    EXPECT_NE(GetWindowThreadProcessId(hwnd, nullptr), GetCurrentThreadId());
    EXPECT_NE(GetWindowThreadProcessId(hwnd, nullptr), GetWindowThreadProcessId(host.MainWindow(), nullptr));

    const RECT corner = {0, 0, 2, 2};
    InvalidateRect(hwnd, &corner, FALSE);
    EXPECT_TRUE(AsksToRepaint(hwnd, {100, 0, 220, 80}));

    EXPECT_TRUE(set->RecreateWindows());
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(ClassOf(second), "Vistrel2");

    set.reset();
    EXPECT_EQ(second->GetHwnd(), nullptr);
    EXPECT_FALSE(second->Recreate());
}

TEST_F(RenderWindows, OneSpansAllMonitorsOrAdoptsTheParent) {
    const auto single = Start(true);
    ASSERT_EQ(single->GetWindowCount(), 1u);
    EXPECT_EQ(single->GetWindow(0)->GetSessionRect(), (RECT{0, 0, 220, 100}));
    EXPECT_TRUE(single->GetWindow(0)->Resize(50, 60));
    EXPECT_EQ(ClientRectOf(single->GetWindow(0)), (RECT{0, 0, 50, 60}));

    auto adopted = Start(false, true);
    EXPECT_EQ(adopted->GetWindow(1)->GetHwnd(), host.MainWindow());
    EXPECT_TRUE(adopted->GetWindow(1)->Resize(5, 5));
    EXPECT_EQ(ClientRectOf(adopted->GetWindow(1)), (RECT{0, 0, 320, 240}));
    adopted.reset();
    EXPECT_TRUE(IsWindow(host.MainWindow()));
}

// As a recorded session's targets may do.
TEST_F(RenderWindows, AnAdoptedParentStillShowsThePictureAfterTheSetHasEnded) {
    const std::shared_ptr<IWindow> window = Start(false, true)->GetWindow(0);
    EXPECT_EQ(window->GetHwnd(), host.MainWindow());

    const test::Image picture(100, 100, 0x336699);
    const WindowDC screen(host.MainWindow());
    const GdiDeviceContext lvb(screen.Get(), picture.width, picture.height);
    const UniqueGdiObject<HBRUSH> brush(CreateSolidBrush(RGB(0x33, 0x66, 0x99)));
    const RECT whole = picture.Bounds();
    ASSERT_TRUE(lvb && FillRect(lvb.Get(), &whole, brush.get()));
    GDIWindowRenderTarget target(lvb.Get(), false);
    ASSERT_TRUE(target.Init(window));
    EXPECT_EQ(target.Present({&whole, 1}, {}), RenderResult::Done);
    EXPECT_TRUE(test::ScreenShows(picture));
}

TEST_F(RenderWindows, ClassNamesStartAgainAndSkipThoseStillInUse) {
    const auto old = Start();
    EXPECT_EQ(ClassOf(old->GetWindow(0)), "Vistrel1");
    Start().reset();
    const auto next = Start();
    EXPECT_EQ(ClassOf(next->GetWindow(0)), "Vistrel3");
}

TEST_F(RenderWindows, ASeamlessWindowCoversAndFollowsItsApplicationWindow) {
    const auto set = Start();
    const HWND application = host.seamless.Open({0, 0, 60, 40}, {400, 300, 460, 340});
    const std::shared_ptr<IWindow> replaced = set->AddSeamlessWindow(application);
    const std::shared_ptr<IWindow> window = set->AddSeamlessWindow(application);
    ASSERT_TRUE(window);
    EXPECT_EQ(replaced->GetHwnd(), nullptr);
    EXPECT_EQ(ClassOf(window), "VistrelSeamlessWindow4");
    EXPECT_TRUE(AsksToRepaint(application, {0, 0, 60, 40}));

    host.seamless.Move(application, {0, 0, 90, 70}, {400, 300, 490, 370});
    InvalidateRect(window->GetHwnd(), nullptr, FALSE);
    EXPECT_TRUE(test::Eventually([&] { return testing::AssertionResult(ClientRectOf(window) == RECT{0, 0, 90, 70}); }));

    set->RemoveSeamlessWindow(application);
    set->RemoveSeamlessWindow(application);
    EXPECT_EQ(window->GetHwnd(), nullptr);

    set->Terminate();
    EXPECT_FALSE(set->AddSeamlessWindow(application));
}

TEST_F(RenderWindows, AWindowThatEndsWithItsParentIsNotDestroyedAgain) {
    test::LogCapture log;
    const auto set = Start();
    const HWND application = host.seamless.Open({0, 0, 9, 9}, {0, 0, 9, 9});
    const std::shared_ptr<IWindow> window = set->AddSeamlessWindow(application);
    ASSERT_TRUE(window);
    host.seamless.Close(application);
    EXPECT_TRUE(test::Eventually([&] { return testing::AssertionResult(window->GetHwnd() == nullptr); }));
    set->RemoveSeamlessWindow(application);
    EXPECT_EQ(log.Count("DestroyWindow"), 0u);
}

TEST_F(RenderWindows, AParentThatIsGoneIsReported) {
    test::LogCapture log;
    const HWND gone = host.seamless.Open({0, 0, 9, 9}, {0, 0, 9, 9});
    host.seamless.Close(gone);
    Windows failed;
    EXPECT_FALSE(failed.Init(gone, kLayout, false, false));
    EXPECT_EQ(failed.GetWindowCount(), 0u);
    EXPECT_TRUE(log.Has("tev::gfx::Windows::WindowsThread :: Window::Init failed."));
    EXPECT_FALSE(Start()->AddSeamlessWindow(gone));
    EXPECT_TRUE(log.Has("GetWindowRect or GetClientRect failed with error = 1400."));
}

TEST_F(RenderWindows, TheCallerMayOwnTheParentAndPumpNoMessages) {
    const UniqueHandleOf<HWND, DestroyWindow> parent(
        CreateWindowA("static", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr));
    Windows set;
    ASSERT_TRUE(set.Init(parent.get(), kLayout, false, false));
    EXPECT_TRUE(set.GetWindow(0)->Resize(10, 10));
    EXPECT_TRUE(set.RecreateWindows());
    EXPECT_TRUE(set.AddSeamlessWindow(parent.get()));
}

}  // namespace
}  // namespace tev::gfx

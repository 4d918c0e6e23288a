#include "present/devices/GdiDeviceContext.h"
#include "present/targets/GdiBlit.h"
#include "sample/Screen.h"
#include "standins/platform/hooks/ExportHook.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Registry.h"
#include "tests/support/scenarios/Scenarios.h"

namespace test {
namespace {

using tev::gfx::GdiDeviceContext;

TEST(GdiDeviceContext, FreesItsBitmapWhenReplacedAndWhenDestroyed) {
    const auto pixelsOf = [](const GdiDeviceContext& dc) {
        BITMAP bitmap = {};
        EXPECT_TRUE(GetObjectW(GetCurrentObject(dc.Get(), OBJ_BITMAP), sizeof bitmap, &bitmap));
        return bitmap.bmBits;
    };
    const auto isFree = [](const void* memory) {
        MEMORY_BASIC_INFORMATION block = {};
        return VirtualQuery(memory, &block, sizeof block) && block.State == MEM_FREE;
    };
    std::optional<GdiDeviceContext> dc(std::in_place, nullptr, 640, 480);
    const void* const first = pixelsOf(*dc);
    ASSERT_FALSE(isFree(first));
    *dc = GdiDeviceContext(nullptr, 320, 240);
    EXPECT_TRUE(isFree(first));
    const void* const second = pixelsOf(*dc);
    dc.reset();
    EXPECT_TRUE(isFree(second));
}

TEST(GdiDeviceContext, IsEmptyWhenItsBitmapCannotBeMade) {
    const LogCapture log;
    EXPECT_FALSE(GdiDeviceContext(nullptr, 0, 480));
    EXPECT_TRUE(log.Has("returns false, CreateDIBSection"));
}

TEST(GdiBlit, StretchesNothingThatIsBeyondTheRangeOfGdi) {
    const GdiDeviceContext from(nullptr, 200, 100);
    const GdiDeviceContext to(nullptr, 200, 100);
    const RECT dirty[] = {{0, 0, 200, 100}};
    const auto stretch = [&](const RECT& view, SIZE size) {
        return tev::gfx::StretchDirtyRects(to.Get(), size, from.Get(), view, dirty);
    };
    EXPECT_EQ(stretch({0, 0, 70000, 100}, {7000, 100}), RenderResult::Done);
    EXPECT_EQ(stretch({0, 0, INT32_MAX, 100}, {200, 100}), RenderResult::StepFailed);
    EXPECT_EQ(stretch({0, 0, 200, 100}, {200, 1 << 27}), RenderResult::StepFailed);
}

TEST(GDIPresentDevice, DimsByTheExactAlpha) {
    Session session;
    for (const auto& [percentage, grey] : {std::pair{30, 255 - 178}, {0, 0}, {150, 255}, {99, 255 - 2}}) {
        session.Context().SetDimSettings(1, percentage);
        ASSERT_TRUE(DrawFill(session.Primary(), {0, 0, 320, 240}, 0xFFFFFF));
        ASSERT_EQ(session.EndFrame(), RenderResult::Done);
        EXPECT_TRUE(ScreenShows(Image(320, 240, PixelOf(grey, grey, grey)))) << percentage;
    }
}

HBITMAP NoMemory(HDC, const BITMAPINFO*, UINT, void**, HANDLE, DWORD) {
    return nullptr;
}

TEST(GDIPresentDevice, ThePictureGoesOnWithoutMemoryForTheCopyAndIsDimmedOnceThereIs) {
    Session session;
    const LogCapture log;
    const Image picture = Noise(320, 240, 1);
    session.Context().SetDimSettings(1, 50);
    ASSERT_TRUE(DrawImage(session.Primary(), picture, 0, 0));
    {
        const standins::ExportHook hook(L"gdi32.dll", "CreateDIBSection", &NoMemory);
        ASSERT_EQ(session.EndFrame(), RenderResult::Done);
    }
    EXPECT_TRUE(log.Has("PresentDevice::BeginOverlay failed."));
    ASSERT_TRUE(ScreenShows(picture));

    ASSERT_EQ(session.Repaint({0, 0, 2, 2}), RenderResult::Done);
    EXPECT_TRUE(ScreenShows(Dimmed(picture, 50), {}, kDimTolerance));
}

TEST(GDIPresentDevice, ASeamlessWindowIsStretchedToItsSizeOnTheScreen) {
    Registry registry;
    registry.SetUser(L"GdiPreferQuality", 0);
    Session session;
    session.SetSeamless(true);
    const RECT window = RectAt(31, 21, 100, 60);
    session.host.seamless.Open(window, RectAt(400, 300, 200, 120));
    Image picture(320, 240);
    uint32_t seed = 0;
    for (const RECT& change :
         {picture.Bounds(), RectAt(20, 10, 30, 31), RectAt(77, 50, 9, 8), RectAt(120, 70, 40, 40)}) {
        const Image image = Noise(tev::gfx::Width(change), tev::gfx::Height(change), ++seed);
        picture.Paste(image, change.left, change.top);
        ASSERT_TRUE(DrawImage(session.Primary(), image, change.left, change.top));
        ASSERT_EQ(session.EndFrame(), RenderResult::Done);
        ASSERT_TRUE(ScreenShows(Doubled(picture.Crop(window)), {400, 300})) << change;
    }
}

// Also where the two axes are scaled differently, and by factors that a float cannot hold.
TEST(GDIPresentDevice, AScaledChangeLooksAsItDoesInAWholeRepaint) {
    Session session;
    for (const SIZE window : {SIZE{480, 300}, SIZE{240, 360}, SIZE{333, 217}}) {
        SCOPED_TRACE(window.cx);
        session.Scale(window);
        const RECT area = {0, 0, window.cx, window.cy};
        const auto frame = [&](const Image& image, int x, int y) {
            ASSERT_TRUE(DrawImage(session.Primary(), image, x, y));
            ASSERT_EQ(session.EndFrame(), RenderResult::Done);
        };
        frame(Image(320, 240, 0x00FF00), 0, 0);
        ASSERT_TRUE(ScreenShows(Image(window.cx, window.cy, 0x00FF00)));

        frame(Image(51, 37, 0xFF00FF), 103, 59);
        frame(Image(51, 37, 0x00FF00), 103, 59);
        frame(Image(19, 23, 0xFFFFFF), 301, 217);
        Image byParts;
        ASSERT_TRUE(Eventually([&] {
            byParts = sample::CaptureScreen(area);
            return testing::AssertionResult(byParts.pixels.back() == 0xFFFFFF);
        }));
        frame(Image(320, 240, 0), 0, 0);
        ASSERT_TRUE(ScreenShows(Image(window.cx, window.cy)));
        Image whole(320, 240, 0x00FF00);
        whole.Fill(RectAt(301, 217, 19, 23), 0xFFFFFF);
        frame(whole, 0, 0);
        EXPECT_TRUE(ScreenShows(byParts, {}, 1));
    }
}

}  // namespace
}  // namespace test

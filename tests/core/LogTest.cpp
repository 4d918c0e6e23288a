#include <d3d9.h>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "core/RectReports.h"
#include "core/log/Report.h"
#include "core/util/Edge.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Printers.h"

namespace tev::gfx {
namespace {

TEST(Log, LinesReachTheDebuggerAndLongOnesAreCut) {
    test::LogCapture log;
    LogInfo("%s :: %d%% of %u", "name", LONG{-5}, 7u);
    LogMessage(nullptr, "silenced");
    LogError("%s", std::string(2000, 'x').c_str());
    EXPECT_EQ(log.Text(), "name :: -5% of 7\n" + std::string(1023, 'x') + "\n");
}

TEST(Log, GraphicsErrorsAreDescribedAndMapped) {
    const struct {
        HRESULT result;
        RenderResult mapped;
        const char* line;
    } cases[] = {
        {S_FALSE, RenderResult::Done, ""},
        {DXGI_ERROR_DEVICE_REMOVED, RenderResult::DeviceRemoved,
         "f :: call Failed. dxgi error DXGI_ERROR_DEVICE_REMOVED.\n"},
        {D3DERR_DEVICELOST, RenderResult::DeviceFailed,
         "tev::gfx::ReportD3DError ::  d3d driver error D3DERR_DEVICELOST.\n"},
        {D3DERR_DEVICEREMOVED, RenderResult::DeviceRemoved,
         "f :: call Failed. hResult = 0X88760870, msg = Unknown error 0x88760870\n"},
        {HRESULT(0x8004F200), RenderResult::DeviceFailed,
         "f :: call Failed. hResult = 0X8004F200, msg = IDispatch error #61440\n"},
        {E_ACCESSDENIED, RenderResult::DeviceFailed, "f :: call Failed. hResult = 0X80070005, msg = Access denied.\n"},
    };
    for (const auto& [result, mapped, line] : cases) {
        test::LogCapture log;
        EXPECT_EQ(Failed("f", result, "call"), FAILED(result));
        EXPECT_EQ(log.Text(), line);
        EXPECT_EQ(HResultToRenderResult(result), mapped);
    }
}

TEST(Log, LastErrorIsStoredAndLoggedUnlessZero) {
    test::LogCapture log;
    uint32_t error = 1;
    for (const uint32_t code : {0, 126}) {
        SetLastError(code);
        ReportLastError("f", &error, "call");
        EXPECT_EQ(error, code);
    }
    EXPECT_EQ(log.Text(), "f :: call Failed. Last Error  = 126\n");
}

// The lines that the bitmaps' copies and the LVB's update log, with the names that the bitmaps' copies give.
TEST(Log, AGuardedCallSaysWhatItThrew) {
    const struct {
        void (*work)();
        const char* line;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "f :: CopyBitmapImpl() threw bad_alloc exception: std::bad_alloc.\n"},
        {[] { throw std::runtime_error("gone"); }, "f :: CopyBitmapImpl() threw exception: gone.\n"},
        {[] { throw 1; }, "f :: CopyBitmapImpl() threw an exception.\n"},
    };
    for (const auto& [work, line] : cases) {
        test::LogCapture log;
        EXPECT_FALSE(GuardedCall("f", "CopyBitmapImpl()", [&] {
            work();
            return true;
        }));
        EXPECT_EQ(log.Text(), line);
    }
    EXPECT_TRUE(GuardedCall("f", "CopyBitmapImpl()", [] { return true; }));
}

TEST(RectReports, ClippingACopySaysWhatWasCut) {
    test::LogCapture log;
    const RECT bounds = {0, 0, 100, 50};
    const auto copy = IntersectRectsLogged(bounds, bounds, {-10, 0, 10, 20}, {50, 40, 70, 60});
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->source, (RECT{0, 0, 10, 10}));
    EXPECT_EQ(copy->destination, (RECT{60, 40, 70, 50}));
    EXPECT_FALSE(IntersectRectsLogged(bounds, bounds, {0, 0, 5, 6}, {100, 0, 105, 6}));
    EXPECT_EQ(log.Text(),
              "IntersectRects :: src region [-10,10,0,20] is partially outside of boundary [0,100,0,50].\n"
              "IntersectRects :: dirty region [60,70,40,60] is partially outside of boundary [0,100,0,50].\n"
              "IntersectRects :: dirty region [100,105,0,6] is completely outside of boundary [0,100,0,50].\n");
}

TEST(RectReports, MoreThanAHundredRectanglesCollapse) {
    std::vector<RECT> rects(100, {1, 1, 2, 2});
    CollapseDirtyRectsToBoundingRect(rects, 0);
    EXPECT_EQ(rects.size(), 100u);
    rects.push_back({5, 0, 9, 1});
    CollapseDirtyRectsToBoundingRect(rects, 0);
    EXPECT_EQ(rects, (std::vector<RECT>{{1, 0, 9, 2}}));
}

}  // namespace
}  // namespace tev::gfx

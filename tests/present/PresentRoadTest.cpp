// The decisions of the common present device, seen by targets that only take notes.
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>

#include "core/host/VornMode.h"
#include "present/windows/Windows.h"
#include "tests/support/FailingAllocation.h"
#include "tests/support/IdlePresentDevice.h"
#include "tests/support/LinkedHost.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Printers.h"

namespace tev::gfx {
namespace {

// One entry for each call; a present lists its rectangles.
std::string g_notes;
std::vector<RenderResult> g_nextResults;

RenderResult NotePresent(std::span<const RECT> rects) {
    g_notes += "present";
    for (const RECT& rect : rects)
        g_notes += testing::PrintToString(rect);
    g_notes += ' ';
    if (g_nextResults.empty())
        return RenderResult::Done;
    const RenderResult result = g_nextResults.back();
    g_nextResults.pop_back();
    return result;
}

bool Note(const char* call) {
    g_notes += std::string(call) + ' ';
    return true;
}

struct NotingWindowTarget final : WindowRenderTarget {
    bool Init(const std::shared_ptr<IWindow>& window) override { return (window_ = window) && Note("init"); }
    bool Resize(const PresentGeometry&) override { return Note("resize"); }
    void Terminate() override {}
    RenderResult Present(std::span<const RECT> rects, const PresentGeometry&) override { return NotePresent(rects); }
};

struct NotingSeamlessTarget final : SeamlessRenderTarget {
    ~NotingSeamlessTarget() override { Note("gone"); }
    bool Init(const SeamlessTargetDesc& desc) override {
        if (initFault)
            std::rethrow_exception(initFault);
        return SeamlessRenderTarget::Init(desc);
    }
    bool Resize() override { return Note("resize"); }
    RenderResult Present(std::span<const RECT> rects) override {
        const RenderResult result = NotePresent(rects);
        if (failNextAllocation)
            test::FailNextAllocation();
        return result;
    }

    std::exception_ptr initFault;
    bool failNextAllocation = false;  // after the present
};

struct Device final : test::IdlePresentDevice {
    bool BeginOverlay() override { return overlaysWork; }
    bool DrawDimEffect() override { return Note("dim"); }
    // One made ahead, while there is one, so that making it takes no memory.
    std::unique_ptr<SeamlessRenderTarget> CreateSeamlessRenderTarget(const VornWindowInfo&, GfxSurface*) override {
        MarkSeamlessUnstable();
        if (spares.empty())
            return std::make_unique<NotingSeamlessTarget>();
        std::unique_ptr<SeamlessRenderTarget> spare = std::move(spares.front());
        spares.erase(spares.begin());
        return spare;
    }

    NotingSeamlessTarget& AddSpare() {
        return static_cast<NotingSeamlessTarget&>(*spares.emplace_back(std::make_unique<NotingSeamlessTarget>()));
    }
    std::unique_ptr<WindowRenderTarget> CreateWindowRenderTarget(const std::shared_ptr<IWindow>&) override {
        return targetsLeft-- > 0 ? std::make_unique<NotingWindowTarget>() : nullptr;
    }

    bool overlaysWork = true;
    int targetsLeft = INT_MAX;
    std::vector<std::unique_ptr<SeamlessRenderTarget>> spares;
};

class PresentRoad : public testing::Test {
protected:
    PresentRoad() {
        g_rendererVornMode = VornMode{};
        g_seamlessListHead = nullptr;
        context->SetSessionLayout(host.layout);
        EXPECT_TRUE(windows->Init(host.MainWindow(), host.layout, true, true));
        context->SetIWindows(windows.get());
        EXPECT_TRUE(device.Init(context));
    }

    std::string Frame(RenderResult expected = RenderResult::Done, bool keep = false) {
        g_notes.clear();
        EXPECT_EQ(device.Present(keep), expected);
        return g_notes;
    }

    test::LinkedHost host;
    std::shared_ptr<Windows> windows = std::make_shared<Windows>();
    std::shared_ptr<GfxRenderContext> context = std::make_shared<GfxRenderContext>();
    Device device;
};

TEST_F(PresentRoad, DirtyRectanglesAreGrownClippedAndKeptOnRequest) {
    device.AddDirtyRect({3, 5, 9, 10}, false);
    device.AddDirtyRect({400, 0, 500, 9}, false);
    device.lvbBypass_ = true;
    device.AddDirtyRect({-10, 1, 51, 51}, false);
    device.AddDirtyRect({9, 0, 3, 9}, false);
    device.lvbBypass_ = false;
    device.overlaysWork = false;
    const std::string both = "present{2, 4, 10, 12}{0, 1, 51, 51} ";
    EXPECT_EQ(Frame(RenderResult::Done, true), both);
    EXPECT_EQ(Frame(), both);
    EXPECT_EQ(Frame(), "present ");

    for (int i = 0; i < 100'000; ++i)
        device.AddDirtyRect(RectFromPositionSize(i % 300, 7, 1, 1), false);
    EXPECT_LT(device.dirtyRects_.size(), 20'000u);
    EXPECT_EQ(GetBoundingRect(device.dirtyRects_), (RECT{0, 6, 302, 10}));
}

// Stored as an empty rectangle on the edge it touches, it would pull the box of a collapsed list there. In bypass the
// rectangles keep their edges; otherwise they grow to even ones with a margin first.
TEST_F(PresentRoad, ARectangleWhollyOutsideTheLvbIsRefused) {
    const struct {
        bool bypass;
        std::vector<RECT> kept;
    } modes[] = {{true, {{100, 100, 110, 110}, {0, 10, 1, 30}, {200, 5, 200, 30}}},
                 {false, {{98, 98, 112, 112}, {0, 8, 2, 32}, {198, 4, 202, 32}}}};
    for (const auto& [bypass, kept] : modes) {
        SCOPED_TRACE(bypass ? "in bypass" : "outside bypass");
        constexpr char kRefused[] = "AddDirtyRect :: invalid region {";
        const test::LogCapture log;
        device.lvbBypass_ = bypass;
        device.dirtyRects_.clear();
        device.AddDirtyRect({100, 100, 110, 110}, false);
        for (const RECT& outside :
             {RECT{400, 300, 500, 400}, {-50, -50, 0, 0}, {-20, 10, 0, 30}, {320, 100, 400, 200}}) {
            SCOPED_TRACE(outside);
            const size_t before = log.Count(kRefused);
            device.AddDirtyRect(outside, false);
            EXPECT_EQ(log.Count(kRefused), before + 1);
        }
        EXPECT_EQ(device.dirtyRects_, std::vector<RECT>{kept.front()});

        // One that holds a pixel, and an empty one inside, are kept.
        device.AddDirtyRect({-20, 10, 1, 30}, false);
        device.AddDirtyRect({200, 5, 200, 30}, false);
        EXPECT_EQ(device.dirtyRects_, kept);
    }
}

TEST_F(PresentRoad, ATargetMadeAnewForDimGetsItsSizeAndTheWholePicture) {
    g_rendererVornMode = VornMode{.scaling = true};
    EXPECT_FALSE(device.Resize(0, 9));
    EXPECT_TRUE(device.Resize(160, 120));
    context->SetDimSettings(1, 40);
    EXPECT_EQ(Frame(), "dim init resize present{0, 0, 320, 240} ");
    EXPECT_EQ(Frame(), "dim present ");
    context->SetDimSettings(1, 50);
    EXPECT_EQ(Frame(), "dim present{0, 0, 320, 240} ");
    context->SetDimSettings(0, 50);
    EXPECT_EQ(Frame(), "init resize present{0, 0, 320, 240} ");
}

TEST_F(PresentRoad, SeveralWindowsStopAtTheFirstFailureAndRefuseToScale) {
    const auto two = std::make_shared<Windows>();
    ASSERT_TRUE(two->Init(host.MainWindow(), {.monitors = {{}, {}}}, false, true));
    context->SetIWindows(two.get());
    ASSERT_TRUE(device.SetIWindows(two.get()));
    EXPECT_EQ(Frame(), "present present ");
    g_nextResults = {RenderResult::DeviceFailed};
    EXPECT_EQ(Frame(RenderResult::DeviceFailed), "present ");

    const test::LogCapture log;
    g_rendererVornMode = VornMode{.scaling = true};
    EXPECT_TRUE(device.Resize(160, 120));
    EXPECT_TRUE(log.Has("Resize :: Ignore resize in case of multi monitor."));
    EXPECT_EQ(Frame(RenderResult::StepFailed), "");

    // When the second target cannot be made, the next frame must not settle for the first.
    g_rendererVornMode = VornMode{};
    device.targetsLeft = 1;
    EXPECT_FALSE(device.SetIWindows(two.get()));
    device.targetsLeft = 2;
    EXPECT_EQ(Frame(), "init init present present ");
}

TEST_F(PresentRoad, ASeamlessWindowIsPresentedWholeAfterEachUpset) {
    g_rendererVornMode = VornMode{.seamless = true};
    EXPECT_EQ(Frame(RenderResult::ResourceMissing), "");
    VornLocalWindow local = {nullptr, host.MainWindow()};
    VornWindowInfo info = {.local = &local, .hostId = 1, .sessionRect = {10, 10, 50, 50}};
    VornWindowInfo* head = &info;
    g_seamlessListHead = &head;

    EXPECT_EQ(Frame(), "present{10, 10, 50, 50} ");
    EXPECT_EQ(Frame(), "present{10, 10, 50, 50} ");
    EXPECT_EQ(Frame(), "present ");
    info.sessionRect = {20, 10, 60, 50};
    EXPECT_EQ(Frame(), "present{20, 10, 60, 50} ");
    EXPECT_EQ(Frame(), "present ");
    g_nextResults = {RenderResult::DeviceFailed};
    EXPECT_EQ(Frame(), "present resize present{20, 10, 60, 50} ");
    // Also when the present after the resize fails.
    EXPECT_EQ(Frame(), "present{20, 10, 60, 50} ");
    g_nextResults = {RenderResult::DeviceFailed, RenderResult::DeviceFailed};
    EXPECT_EQ(Frame(), "present resize present{20, 10, 60, 50} ");
    EXPECT_EQ(Frame(), "present{20, 10, 60, 50} ");
    info.sessionRect = {20, 10, 70, 50};
    EXPECT_EQ(Frame(), "resize present{20, 10, 70, 50} ");
    info.hostId = 2;
    EXPECT_EQ(Frame(), "gone present{20, 10, 70, 50} ");
    g_nextResults = {RenderResult::DeviceRemoved};
    EXPECT_EQ(Frame(RenderResult::DeviceRemoved), "present{20, 10, 70, 50} ");
    info.sessionRect = {-50, 10, 0, 50};
    EXPECT_EQ(Frame(), "");
    head = nullptr;
    EXPECT_EQ(Frame(), "gone ");
}

// Three seamless windows. The middle one is in the host's list once OpenMiddle has put it there.
class SeamlessWindows : public PresentRoad {
protected:
    SeamlessWindows() {
        g_rendererVornMode = VornMode{.seamless = true};
        g_seamlessListHead = &head;
    }

    void OpenMiddle() {
        windows[0].next = &windows[1];
        windows[1].next = &windows[2];
    }

    VornLocalWindow local = {nullptr, host.MainWindow()};
    VornWindowInfo windows[3] = {{.local = &local, .next = &windows[2], .hostId = 1, .sessionRect = {10, 10, 50, 50}},
                                 {.local = &local, .hostId = 2, .sessionRect = {60, 10, 90, 50}},
                                 {.local = &local, .hostId = 3, .sessionRect = {100, 10, 130, 50}}};
    VornWindowInfo* head = &windows[0];
};

// Without room to list the middle window's target, the target is not made, and the last window is still shown.
TEST_F(SeamlessWindows, AWindowWhoseTargetCannotBeListedLeavesTheOthersShown) {
    NotingSeamlessTarget& first = device.AddSpare();
    device.AddSpare();
    EXPECT_EQ(Frame(), "present{10, 10, 50, 50} present{100, 10, 130, 50} ");
    const NotingSeamlessTarget& middle = device.AddSpare();
    OpenMiddle();
    first.failNextAllocation = true;
    EXPECT_EQ(Frame(), "present{10, 10, 50, 50} present{100, 10, 130, 50} ");
    EXPECT_EQ(test::g_failingThread, 0u);
    EXPECT_EQ(device.spares.front().get(), &middle);

    first.failNextAllocation = false;
    EXPECT_EQ(Frame(), "present present{60, 10, 90, 50} present ");
    EXPECT_EQ(Frame(), "present{10, 10, 50, 50} present{60, 10, 90, 50} present{100, 10, 130, 50} ");
    EXPECT_TRUE(device.spares.empty());
}

// A target whose Init runs out of memory is dropped, and the next frame makes the window another.
TEST_F(SeamlessWindows, AWindowWhoseTargetCannotBeInitialisedLeavesTheOthersShown) {
    const test::LogCapture log;
    OpenMiddle();
    device.AddSpare();
    device.AddSpare().initFault = std::make_exception_ptr(std::bad_alloc());
    EXPECT_EQ(Frame(), "present{10, 10, 50, 50} gone present{100, 10, 130, 50} ");
    EXPECT_TRUE(log.Has("SeamlessRenderTarget::Init failed for HostId = 2, width = 30, height = 40."));
    // Each frame after one that made a target presents every window whole.
    const std::string whole = "present{10, 10, 50, 50} present{60, 10, 90, 50} present{100, 10, 130, 50} ";
    EXPECT_EQ(Frame(), whole);
    EXPECT_EQ(Frame(), whole);
    EXPECT_EQ(Frame(), "present present present ");
}

// Only a failed allocation is taken for a window without a target. Anything else reaches the export's guard, which
// reports it, and the next frame goes on.
TEST_F(SeamlessWindows, AnotherFailureOfATargetsInitGoesOnToTheCaller) {
    OpenMiddle();
    device.AddSpare();
    device.AddSpare().initFault = std::make_exception_ptr(std::runtime_error("no such window"));
    EXPECT_THROW(device.Present(false), std::runtime_error);
    EXPECT_EQ(Frame(), "present present{60, 10, 90, 50} present{100, 10, 130, 50} ");
}

TEST(SeamlessRects, StayInsideBothPictures) {
    const struct {
        RECT window;
        bool ownSurface;
        std::optional<std::pair<RECT, RECT>> expected;
    } cases[] = {
        {{-100, 20, 400, 120}, false, {{{0, 20, 400, 120}, {100, 0, 500, 100}}}},
        {{-100, 20, 400, 120}, true, {{{0, 0, 500, 100}, {0, 0, 500, 100}}}},
        {{1900, 1000, 2400, 1100}, false, {{{1900, 1000, 1920, 1080}, {0, 0, 20, 80}}}},
        {{0, 0, INT32_MAX, INT32_MAX}, false, {{{0, 0, 500, 100}, {0, 0, 500, 100}}}},
        {{-501, 0, -1, 100}, false, {}},
        {{1921, 0, 2421, 100}, false, {}},
        {{INT32_MIN, 0, INT32_MAX, 100}, false, {}},
    };
    for (const auto& [window, ownSurface, expected] : cases) {
        const auto copy = GetSeamlessRects({.sessionRect = window}, {1920, 1080}, {500, 100}, ownSurface);
        EXPECT_EQ(copy ? std::optional(std::pair(copy->source, copy->destination)) : std::nullopt, expected) << window;
    }
}

}  // namespace
}  // namespace tev::gfx

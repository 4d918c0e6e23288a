// What the three renderers share, seen by a renderer that adds nothing to it.
#include <gtest/gtest.h>

#include "gdi_d3d9/gdi/GDISurface.h"
#include "present/windows/Windows.h"
#include "renderer/Renderer.h"
#include "tests/support/IdlePresentDevice.h"
#include "tests/support/LinkedHost.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Printers.h"

namespace tev::gfx {
namespace {

using Rects = std::vector<RECT>;

// Supplies only the overrides a renderer needs to exist, and brings some members of the base into
// public access so that the tests can read and replace them.
struct BareRenderer final : Renderer {
    GfxDecoder* CreateDecoder(_Codec, _Colorspace, const _QWRect*, float, IDecodeBuffer*, bool, GfxSurface*) override {
        return nullptr;
    }

    GfxSurface* CreateSurface(uint32_t id, uint32_t width, uint32_t height) override {
        // The map keeps a plain pointer and the caller owns the surface. A second surface with the
        // same id overwrites the entry without deleting the first, which the test of the surface
        // map relies on.
        surfaces_[id] = new GDISurface(*this, false);
        EXPECT_TRUE(surfaces_[id]->Initialize(id, width, height, ColorspaceRgb32));
        return surfaces_[id];
    }

    RendererType GetRendererType() const override { return RendererType::Gdi; }

    using Renderer::CollectSurfaces;
    using Renderer::context_;
    using Renderer::presentDevice_;
    using Renderer::surfaces_;
};

class RendererBase : public testing::Test {
protected:
    // The mode and size functions are static, so state kept by the module could otherwise pass
    // from one test to the next.
    RendererBase() { Renderer::ResetModuleState(); }

    // With singleWindow one window serves the whole layout; without it each of the two monitors
    // has its own. The windows must exist before the renderer is initialized with them, and the
    // idle device goes in last, replacing whatever Initialize put there. The renderer owns it, and
    // device is only a view of it.
    void Start(bool singleWindow) {
        ASSERT_TRUE(windows->Init(host.MainWindow(), host.layout, singleWindow, false));
        GfxRenderContext context;
        context.SetSessionLayout(host.layout);
        context.SetIWindows(windows.get());
        ASSERT_TRUE(renderer.Initialize(&context));
        renderer.presentDevice_.reset(device = new test::IdlePresentDevice);
        ASSERT_TRUE(device->Init(renderer.context_));
    }

    unique_gfx<GfxSurface> Surface(uint32_t id, uint32_t width, uint32_t height) {
        return unique_gfx<GfxSurface>(renderer.CreateSurface(id, width, height));
    }

    // Empties the list as it reads it, so each expectation sees only what was added since the last
    // one.
    Rects TakeDirtyRects() { return std::exchange(device->dirtyRects_, {}); }

    test::LogCapture log;
    test::LinkedHost host{{.monitors = {{{0, 0, 200, 240}, {0, 0, 200, 240}}, {{200, 0, 320, 90}, {200, 0, 320, 90}}}}};
    std::shared_ptr<Windows> windows = std::make_shared<Windows>();
    BareRenderer renderer;
    test::IdlePresentDevice* device = nullptr;
};

TEST_F(RendererBase, AFullFlushHandsEachWindowItsPartOfTheRegion) {
    const RECT area = {151, 51, 251, 151};
    // Nothing has been started yet, so there is no present device to flush to.
    EXPECT_EQ(host.Repaint(renderer, area, nullptr), RenderResult::ResourceMissing);
    Start(false);
    const UpdateRegionHolder noRegion = {};
    EXPECT_EQ(renderer.Flush(true, nullptr, nullptr), RenderResult::NothingToFlush);
    EXPECT_EQ(renderer.Flush(true, &noRegion, nullptr), RenderResult::NothingToFlush);
    EXPECT_EQ(host.Repaint(renderer, area, nullptr), RenderResult::Done);
    // The area is cut at x = 200, where the windows meet, and at y = 90, where the second one
    // ends. That gives {151, 51, 200, 151} and {200, 51, 251, 90}. Each part is then grown by a
    // pixel on every side and widened to even coordinates: the first becomes {150, 50, 201, 152}
    // and then {150, 50, 202, 152}.
    EXPECT_EQ(TakeDirtyRects(), (Rects{{150, 50, 202, 152}, {198, 50, 252, 92}}));

    // In bypass a full flush is Done even without a region, where the same call above had nothing
    // to flush.
    device->lvbBypass_ = true;
    EXPECT_EQ(renderer.Flush(true, nullptr, nullptr), RenderResult::Done);
    device->lvbBypass_ = false;
    // Once the test lets go of the windows, the repaint that worked above fails as a step and must
    // leave no dirty rectangle behind.
    windows.reset();
    EXPECT_EQ(host.Repaint(renderer, area, nullptr), RenderResult::StepFailed);
    EXPECT_EQ(TakeDirtyRects(), Rects{});
}

TEST_F(RendererBase, AFullFlushOfASeamlessWindowGoesToTheSurfaceBoundToIt) {
    Start(false);
    Renderer::SetVornMode(&renderer, {.seamless = true});
    const auto primary = Surface(0, 320, 240);
    auto bound = Surface(1, 60, 40);
    bound->SetTargetHandle(false, host.seamless.Open({0, 0, 60, 40}, {400, 300, 460, 340}));
    const RECT area = {410, 305, 420, 315};
    // With no surface passed, the repaint fails as long as another surface is bound to the window.
    // After bound is destroyed below, the same call is Done.
    EXPECT_EQ(host.Repaint(renderer, area, nullptr), RenderResult::StepFailed);
    EXPECT_EQ(host.Repaint(renderer, area, primary.get()), RenderResult::Done);
    EXPECT_EQ(host.Repaint(renderer, area, bound.get()), RenderResult::Done);
    // The area is moved from the screen to the window, whose corner is at (400, 300), so 410
    // becomes 10 and 305 becomes 5. Passing the primary surface does not make it the receiver, and
    // the present device gets nothing either.
    EXPECT_EQ(bound->GetDirtyRects(), (Rects{{10, 5, 20, 15}}));
    EXPECT_EQ(primary->GetDirtyRects(), Rects{});
    EXPECT_EQ(TakeDirtyRects(), Rects{});

    bound.reset();
    EXPECT_EQ(host.Repaint(renderer, area, nullptr), RenderResult::Done);
}

// Outside bypass every rectangle is grown.
TEST_F(RendererBase, InBypassOnlyRectanglesOfVideoAreGrown) {
    Start(false);
    device->lvbBypass_ = true;
    const RECT rect = {1, 1, 3, 3};
    const _QWPoint offset = {10, 20};
    // Only the first hint has both CodecHwOnly and a 1 beside it. The rectangle moved by the
    // offset is {11, 21, 13, 23}; a pixel on every side makes it {10, 20, 14, 24}. The other two
    // hints each lack one of the conditions and leave it as it is.
    for (const _QWDrawHint hint : {_QWDrawHint{CodecHwOnly, 1}, {CodecHwOnly, 0}, {_Codec{8}, 1}})
        renderer.AddDirtyRects(nullptr, &hint, &offset, &rect, 1);
    EXPECT_EQ(TakeDirtyRects(), (Rects{{10, 20, 14, 24}, {11, 21, 13, 23}, {11, 21, 13, 23}}));
}

TEST_F(RendererBase, TheSurfaceMapHoldsTheNewestLivingSurfaceOfEachId) {
    Start(false);
    const auto primary = Surface(0, 320, 240);
    auto replaced = Surface(1, 900, 900);
    auto wide = Surface(1, 250, 8);
    // The older surface dies after the newer one took over its id, and its end must not remove the
    // newer one's entry. If it were still counted, its 900 would show in both sizes below.
    replaced.reset();
    EXPECT_EQ(renderer.CollectSurfaces(false), (PixelSize{320, 240}));
    EXPECT_EQ(renderer.CollectSurfaces(true), (PixelSize{250, 240}));
    wide.reset();
    EXPECT_EQ(renderer.surfaces_, (SurfaceMap{{0, primary.get()}}));
}

TEST_F(RendererBase, TheSameViewIsAppliedOnceUnlessAnotherModeCameBetween) {
    Start(true);
    const auto window = [&] { return windows->GetWindow(0); };
    const auto scroll = [&] {
        Renderer::SetVornMode(&renderer, {.scrolling = true});
        Renderer::ApplyViewSize(&renderer, {300, 200});
    };
    scroll();
    // Changes the window without the renderer knowing. If the second scroll applied the same view
    // again, the window would be back at 300 by 200 instead of staying at 9 by 9.
    window()->Resize(9, 9);
    scroll();
    EXPECT_EQ(window()->GetWindowRect(), (RECT{0, 0, 9, 9}));

    // Another mode in between makes the renderer forget the view it applied, so the last scroll
    // resizes the window although its numbers are the same.
    Renderer::SetVornMode(&renderer, {.scaling = true});
    Renderer::ApplyMainWindowSize(&renderer, {160, 120});
    EXPECT_EQ(window()->GetWindowRect(), (RECT{0, 0, 160, 120}));
    scroll();
    EXPECT_EQ(window()->GetWindowRect(), (RECT{0, 0, 300, 200}));
    EXPECT_EQ(device->geometry_.View(), (RECT{0, 0, 300, 200}));
}

TEST_F(RendererBase, AModeTakesItsSizeFromTheHostOrElseKeepsTheLast) {
    Start(true);
    // The offset comes too early and is logged as such, but it is kept. Once scrolling starts, the
    // view runs from (5, 6) to (5 + 100, 6 + 50).
    Renderer::ApplyViewOffset(&renderer, {5, 6});
    EXPECT_TRUE(log.Has("SetViewOffset: not in scrolling mode. xOffset = 5, yOffset = 6."));
    host.answers.viewSize = {100, 50};
    Renderer::SetVornMode(&renderer, {.scrolling = true});
    EXPECT_TRUE(log.Has("UpdateViewSize :: In Scrolling mode viewWidth = 100, viewHeight = 50. \n"));
    EXPECT_EQ(device->geometry_.View(), (RECT{5, 6, 105, 56}));

    host.answers.windowSize = {160, 120};
    Renderer::SetVornMode(&renderer, {.scaling = true});
    EXPECT_EQ(device->geometry_.View(), RECT{});
    // The host now gives no size. The detour through the seamless mode makes the last call a real
    // change of mode, and the width of 160 has to survive it.
    host.answers.windowSize = {};
    Renderer::SetVornMode(&renderer, {.seamless = true, .scaling = true});
    Renderer::SetVornMode(&renderer, {.scaling = true});
    EXPECT_EQ(device->geometry_.windowWidth, 160u);

    // A size that no window can have stops where it enters; one that gets further fails there.
    Renderer::ApplyMainWindowSize(&renderer, {0, 7});
    EXPECT_TRUE(log.Has("tev::gfx::Renderer::ApplyMainWindowSize :: invalid width or height. width: 0, height: 7"));
    EXPECT_EQ(log.Count("CreateScalingResources failed"), 0u);
    // Calls the member directly, past the check in ApplyMainWindowSize, so the same size now fails
    // when the scaling resources are made.
    renderer.SetMainWindowSize(0, 7);
    EXPECT_TRUE(log.Has("SetMainWindowSize: CreateScalingResources failed. 0,7."));
}

TEST_F(RendererBase, SizesOutsideTheirModeAndWindowsThatDoNotFitAreLogged) {
    Start(false);
    EXPECT_TRUE(
        log.Has("tev::gfx::Renderer::Initialize: WindowSize [320, 240], SessionSize [320,240], "
                "hwRendering = 1, hwDecoding = 1, QwProfile = 2, TextTracking = 0."));
    // One call gives both messages: with two windows there is no single one to resize, and the
    // size is still passed on to SetViewSize, which finds the wrong mode.
    Renderer::ApplyViewSize(&renderer, {300, 200});
    EXPECT_TRUE(log.Has("tev::gfx::Renderer::ResizeWindow :: window count is more than expected!"));
    EXPECT_TRUE(
        log.Has("tev::gfx::Renderer::SetViewSize: not in scrolling mode. xViewWidth = 300, yViewHeight = 200."));
    Renderer::ApplyMainWindowSize(&renderer, {160, 120});
    EXPECT_TRUE(
        log.Has("tev::gfx::Renderer::SetMainWindowSize: not in scaling mode. xMainWidth = 160, yMainHeight = 120."));

    host.answers.windowSize = {150, 100};
    Renderer::SetVornMode(&renderer, {.scaling = true});
    EXPECT_TRUE(
        log.Has("tev::gfx::Renderer::UpdateWindowSize :: In Scaling mode xWinWidth = 150, yWinHeight = 100. \n"));
    Renderer::SetVornMode(&renderer, {.scrolling = true});
    Renderer::ApplyViewSize(&renderer, {0, 7});
    EXPECT_TRUE(log.Has("tev::gfx::Renderer::ApplyViewSize :: invalid width or height. width: 0, height: 7"));
    renderer.SetViewSize(0, 7);
    EXPECT_TRUE(log.Has("tev::gfx::Renderer::SetViewSize: CreateScrollingResources failed. 0,7."));

    renderer.SetIWindows(nullptr);
    // Clears what the earlier steps logged, so the message can only come from the call that
    // follows.
    log.Clear();
    Renderer::ApplyMainWindowSize(&renderer, {150, 100});
    EXPECT_TRUE(log.Has("tev::gfx::Renderer::ResizeWindow :: GetIWindows failed"));
}

TEST_F(RendererBase, ThePlugInsCallbackRefusesWhatItCannotUse) {
    const VisualizationRect outline = {};
    EXPECT_FALSE(GfxAddVisualization(&renderer, &outline));
    EXPECT_TRUE(log.Has("tev::gfx::GfxAddVisualization :: Display::Render failed."));
    Start(true);
    EXPECT_TRUE(GfxAddVisualization(&renderer, &outline));
    EXPECT_FALSE(GfxAddVisualization(&renderer, nullptr));
    // An address that is not a renderer is refused as well as a missing outline.
    EXPECT_FALSE(GfxAddVisualization(&host, &outline));
}

TEST(RendererTypes, AreNamedAsTheLogAndThePanelGiveThem) {
    const char* const names[] = {"Unknown",    "gdi",   "d3d9",    "gdiHybrid",
                                 "d3d9Hybrid", "d3d11", "Unknown", "d3d11Hybrid"};
    // The index is the numeric value of the type, so the order of the names matters. Codes 0 and 6
    // belong to no renderer and read "Unknown".
    for (uint32_t code = 0; code < std::size(names); ++code)
        EXPECT_STREQ(GetRendererTypeName(RendererType{code}), names[code]) << code;
}

}  // namespace
}  // namespace tev::gfx

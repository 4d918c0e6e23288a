// The session as the exports keep it, through the loaded DLL.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/host/Host.h"
#include "entry/GfxSessionState.h"
#include "standins/kelvor/Control.h"
#include "tests/robustness/Renderers.h"
#include "tests/support/Deadline.h"
#include "tests/support/Images.h"
#include "tests/support/KeptBlock.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Registry.h"
#include "tests/support/Session.h"

namespace {

using sample::Owned;
using tev::gfx::GfxRenderer;
using tev::gfx::GfxSurface;
using tev::gfx::RendererType;
using Rects = std::vector<RECT>;

// Two halves of a 320 by 240 session, side by side. The first rectangle of a pair is the second
// one moved by (100, 50); the widths, 160 and 160, add up to the session width in the fixture's
// record.
const std::vector<MonitorRects> kTwoMonitors = {{{100, 50, 260, 290}, {0, 0, 160, 240}},
                                                {{260, 50, 420, 290}, {160, 0, 320, 240}}};

// Lists direct children from the top of the Z order down, so two lists are equal only if both the
// handles and their order are the same.
std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

class Exports : public testing::Test {
protected:
    // Runs after the test body, whose local renderers are gone by then. The unload comes first
    // because the check expects the loans to be back; a test that has unloaded already does so
    // twice.
    ~Exports() override {
        dll.GfxUnloadTable();
        EXPECT_EQ(host.graphics.Lent(), sample::LentObjects{});
    }

    void Load() { dll.GfxLoadTable(host.Loader(), host.Engine()); }
    // Uses params as the test has left them. In EXPECT_TRUE(Init()) the renderer is a temporary,
    // released at the end of that statement, while the session's windows can stay.
    Owned<GfxRenderer> Init() { return Owned<GfxRenderer>(dll.GfxInitRenderer(&params)); }
    std::vector<HWND> Windows() { return ChildrenOf(host.MainWindow()); }

    Rects WindowPlaces() {
        Rects places;
        for (const HWND window : Windows()) {
            GetWindowRect(window, &places.emplace_back());
            // From screen to client coordinates of the main window; a RECT is passed as its two
            // corner points.
            MapWindowPoints(nullptr, host.MainWindow(), reinterpret_cast<POINT*>(&places.back()), 2);
        }
        std::ranges::sort(places, {}, &RECT::left);
        return places;
    }

    // The host answers with a window of half the session's size each way. The export is expected
    // to return 1 with a null renderer, too, because the mode outlasts a renderer.
    void SetScaling(GfxRenderer* renderer, bool on) {
        host.answers.windowSize = {160, 120};
        const GfxGraphParams mode = {.scaling = on};
        EXPECT_EQ(dll.GfxSetGraphParam(renderer, &mode), 1);
    }

    test::LogCapture log;
    sample::Host host;
    sample::VistrelLibrary dll;
    // In order: main window, session width and height, text tracking off, profile 2, colour mode
    // and virtual channel 7. The first test finds these numbers in the log.
    GfxInitRendererParams params = {host.MainWindow(), 320, 240, 0, 2, ColorspaceRgb32, 7};
};

TEST_F(Exports, TheTablesAreBorrowedOnceAndGivenBack) {
    EXPECT_FALSE(dll.GfxInitRenderer(nullptr));
    EXPECT_EQ(dll.GfxSetGraphParam(nullptr, nullptr), 0);
    dll.GfxLoadTable(nullptr, nullptr);
    EXPECT_FALSE(Init());
    EXPECT_TRUE(log.Has("GfxInitRenderer :: Error (Table not loaded)."));
    Load();
    // The second load must not borrow again: the count stays at five, for the five tables that the
    // next test withholds by name.
    Load();
    EXPECT_EQ(host.TablesOnLoan(), 5);
    EXPECT_TRUE(Init());
    EXPECT_TRUE(
        log.Has("tev::gfx::Renderer::Initialize: WindowSize [320, 240], SessionSize [320,240], hwRendering = 0, "
                "hwDecoding = 0, QwProfile = 2, TextTracking = 0."));
    EXPECT_TRUE(
        log.Has("GfxInitRenderer:[320,240], VC 7, QwProfile 2, TextTracking 0, gcColorMode 8, "
                "EnableHwAcceleration 0,         IsSessionRecording 0 transport 0."));
    dll.GfxUnloadTable();
    EXPECT_EQ(host.TablesOnLoan(), 0);
    EXPECT_TRUE(Windows().empty());
    EXPECT_FALSE(Init());
}

TEST_F(Exports, OnlyTheGraphicsAndVornTablesAreNeeded) {
    host.answers.withheldTables = {"TEVVORN"};
    Load();
    // The line break in the text makes the two messages count only when they stand next to each
    // other in the log.
    EXPECT_TRUE(log.Has("GfxLoadTable :: VORNRunTimeInit failed.\nGfxLoadTable :: VORN or GRAPH table is not loaded."));
    EXPECT_EQ(host.TablesOnLoan(), 0) << "a failed load gives back what it borrowed";
    EXPECT_FALSE(Init());
    host.answers.withheldTables = {"TEVGRAPH"};
    Load();
    EXPECT_TRUE(
        log.Has("GfxLoadTable :: GraphRunTimeInit failed.\nGfxLoadTable :: VORN or GRAPH table is not loaded."));
    EXPECT_EQ(host.TablesOnLoan(), 0);

    host.answers.withheldTables = {"TEVLOG", "TEVMEMINI", "TEVENG"};
    // Two monitors, so that the single window below can come only from the missing TEVENG table.
    host.layout.monitors = kTwoMonitors;
    Load();
    for (const char* table : {"Log", "MemIni", "Eng"})
        EXPECT_TRUE(log.Has(std::string("GfxLoadTable :: ") + table + "RunTimeInit failed."));
    EXPECT_TRUE(Init());
    EXPECT_TRUE(log.Has("GetTebSessionMonitors :: Teb eng handle is not available. Single monitor is considered."));
    EXPECT_EQ(WindowPlaces(), (Rects{{0, 0, 320, 240}}));
}

// After a failed load the DLL has no renderer of that load, and its exports refuse or reset before they read a table;
// so this is the session state of the code that is linked into the test, which keeps the tables in the same place.
TEST(SessionState, AFailedLoadKeepsNoTableThatItGaveBack) {
    // Static, because the table's entry is a plain function pointer and a lambda converts to one
    // only without captures.
    static int settingsAsked;
    for (const char* withheld : {"TEVVORN", "TEVGRAPH"}) {
        settingsAsked = 0;
        sample::Host host;
        host.answers.withheldTables = {withheld};
        host.tables.memIni.MemIniGetBool = [](const char*, const char*, int32_t defaultValue) {
            ++settingsAsked;
            return defaultValue;
        };
        tev::gfx::GfxSessionState session;
        session.LoadTables(*host.Loader(), host.Engine());
        ASSERT_EQ(host.TablesOnLoan(), 0) << withheld;
        // The table's function would return the default as well, so the result alone proves
        // nothing; the counter tells whether it was called.
        EXPECT_TRUE(tev::gfx::GetHostSetting("Quillon3.0", "EnableAtomicDisplay", true));
        EXPECT_EQ(settingsAsked, 0) << "the settings table was called after it went back, without " << withheld;
    }
}

TEST_F(Exports, TheWindowsFollowTheMonitorsAndTheMode) {
    Load();
    host.layout.monitors = kTwoMonitors;
    Owned<GfxRenderer> renderer = Init();
    const Rects perMonitor = {{0, 0, 160, 240}, {160, 0, 320, 240}};
    EXPECT_EQ(WindowPlaces(), perMonitor);
    SetScaling(renderer.get(), true);
    // Repeated on purpose: a mode that is already set must not be announced again, hence the count
    // of 1 below.
    SetScaling(renderer.get(), true);
    EXPECT_EQ(WindowPlaces(), (Rects{{0, 0, 320, 240}}));
    EXPECT_EQ(log.Count("VORN_MODE_CHANGE: new mode is 8. scaling = 1, scrolling = 0, seamless = 0"), 1u);

    // The windows follow a mode only with a renderer that has its context.
    renderer->Uninitialize();
    SetScaling(renderer.get(), false);
    EXPECT_TRUE(log.Has("OnVornModeChange :: Renderer::GetGfxContext failed."));
    // Back to scaling, so that turning it off without a renderer is a real change.
    SetScaling(renderer.get(), true);

    // A mode set between two renderers holds for the next.
    renderer.reset();
    SetScaling(nullptr, false);
    EXPECT_TRUE(log.Has("OnVornModeChange :: wrong renderer object."));
    EXPECT_TRUE(Init());
    EXPECT_EQ(WindowPlaces(), perMonitor);

    // The monitors still cover 320 while the session is now 300 wide, so their layout is dropped
    // for one window of 300 by 240.
    params.sessionWidth = 300;
    EXPECT_TRUE(Init());
    EXPECT_EQ(WindowPlaces(), (Rects{{0, 0, 300, 240}})) << "monitors that do not add up to the session";
}

TEST_F(Exports, TheWindowsAreRebuiltOnlyForAReason) {
    // Compares the window handles before and after a start. The renderer is released at once, so
    // the windows that stay are the session's, and an unchanged layout has to give the same
    // handles.
    const auto rebuilds = [&] {
        const std::vector<HWND> before = Windows();
        EXPECT_TRUE(Init());
        return Windows() != before;
    };
    Load();
    EXPECT_TRUE(rebuilds());
    EXPECT_FALSE(rebuilds());
    host.layout.monitorIndex = 1;
    EXPECT_TRUE(rebuilds());
    const GfxGraphParams resize = {
        .flags = GfxGraphParams::kApplyMainWindowSize, .mainWindowWidth = 320, .mainWindowHeight = 240};
    dll.GfxSetGraphParam(nullptr, &resize);

    params.mainWindow = nullptr;
    EXPECT_FALSE(Init());
    EXPECT_TRUE(log.Has("GfxInitRenderer :: InitializeIWindows failed."));
    params.mainWindow = reinterpret_cast<HWND>(uintptr_t{0x7FF0});  // no window at all
    // The handle is not null, so it gets past the point that stops a null window; the log then
    // names IWindows::Init as the step that failed.
    EXPECT_FALSE(Init());
    EXPECT_TRUE(log.Has("InitializeIWindows :: IWindows::Init failed.\nGfxInitRenderer :: InitializeIWindows failed."));
    params.mainWindow = host.MainWindow();
    // Main window and layout are those of the last good start, yet after the resize and the failed
    // starts the windows are made anew, once.
    EXPECT_TRUE(rebuilds());
    EXPECT_FALSE(rebuilds());
}

// With a host context, the render windows go into its window, which is the one presented into, whatever the record
// names: at the start, and when a new layout or a mode makes them anew.
TEST(HostContext, ItsWindowHoldsTheRenderWindows) {
    for (const bool anotherWindow : {true, false}) {
        SCOPED_TRACE(anotherWindow ? "another window in the record" : "no window in the record");
        HWND recordWindow = nullptr;
        test::Session session(
            {.prepareHost =
                 [&](sample::Host& host) {
                     if (anotherWindow)
                         recordWindow = host.windows.Open(test::RectAt(600, 400, 100, 100));
                 },
             .configure = [](tev::gfx::VistrelContext&) {},
             .adjustParams = [&](GfxInitRendererParams& params) { params.mainWindow = recordWindow; }});
        // The calls below pass different seeds and so draw different pictures; one left on the
        // screen from the step before cannot pass for the new one.
        const auto showsInItsWindow = [&](size_t windows, uint32_t seed) {
            EXPECT_EQ(ChildrenOf(session.host.MainWindow()).size(), windows);
            if (recordWindow)
                EXPECT_TRUE(ChildrenOf(recordWindow).empty());
            const test::Image picture = test::Noise(320, 240, seed);
            test::DrawImage(session.Primary(), picture, 0, 0);
            EXPECT_EQ(session.EndFrame(), RenderResult::Done);
            EXPECT_TRUE(test::ScreenShows(picture));
        };
        showsInItsWindow(1, 1);
        session.StopRenderer();
        session.host.layout.monitors = kTwoMonitors;
        session.StartRenderer();
        showsInItsWindow(2, 2);
        session.Scale({320, 240});
        showsInItsWindow(1, 3);
    }
}

TEST_F(Exports, AFailedStartLeavesTheVirtualChannelAsItWas) {
    Load();
    const Owned<GfxRenderer> renderer = Init();
    ASSERT_TRUE(renderer);
    const std::vector<HWND> windows = Windows();
    ASSERT_EQ(windows.size(), 1u);

    params.virtualChannel = 9;
    params.sessionWidth = 300;  // a new layout, for windows that cannot be made without a main window
    params.mainWindow = nullptr;
    EXPECT_FALSE(Init());
    EXPECT_EQ(Windows(), windows);
    // Throws away the requests made so far; otherwise an earlier one could pass for the answer to
    // the InvalidateRect below.
    host.TakeRepaintRequests();
    InvalidateRect(windows[0], nullptr, FALSE);
    std::vector<sample::RepaintRequest> requests;
    // The paint message is handled in its own time, so the test polls. A poll overwrites the list,
    // which ends as the first batch that is not empty.
    ASSERT_TRUE(test::Eventually([&] {
        requests = host.TakeRepaintRequests();
        return testing::AssertionResult(!requests.empty()) << "no repaint request";
    }));
    // The failed start asked for channel 9; the windows that stayed still report the 7 of the good
    // one.
    EXPECT_EQ(requests.back().virtualChannel, 7u);
}

TEST_F(Exports, ARendererOutlivesItsWindows) {
    Load();
    const Owned<GfxRenderer> old = Init();
    const Owned<GfxSurface> surface(old->CreateSurface(0, 320, 240));
    const auto useOld = [&] {
        EXPECT_TRUE(test::DrawFill(*surface, {0, 0, 9, 9}, 0xFF));
        EXPECT_NE(old->Flush(false, nullptr, surface.get()), RenderResult::Done);
        // The failed flush may leave the rectangle pending, and a surface with dirty rectangles
        // holds back a full flush. Once cleared, it cannot stop the repaint before the missing
        // windows do.
        surface->ClearDirtyRects();
        host.Repaint(*old, {0, 0, 9, 9}, surface.get());
        EXPECT_EQ(static_cast<tev::gfx::VistrelContext*>(old->GetGfxContext())->GetIWindows(), nullptr);
    };
    host.layout.monitors = kTwoMonitors;
    // This renderer is released at once; what counts is that the new layout replaced the windows
    // under the old one.
    EXPECT_TRUE(Init());
    EXPECT_EQ(Windows().size(), 2u);
    useOld();
    dll.GfxUnloadTable();
    useOld();
}

TEST_F(Exports, TheRecordDecidesTextTrackingAndRecording) {
    Load();
    params.textTracking = 1;
    params.isSessionRecording = 1;
    // Text tracking takes effect with profile 3 alone, though the record asks for it in all three
    // rounds. Acceleration is off in the record for 2 and 3, which gives the two messages about
    // the virtual channel; profile 4 has it on and is stopped by the recording, which gives the
    // third.
    for (const uint32_t profile : {2, 3, 4}) {
        params.qwProfile = profile;
        params.enableHwAcceleration = profile == 4;
        const Owned<GfxRenderer> renderer = Init();
        EXPECT_EQ(renderer->GetRendererType(), RendererType::Gdi);
        EXPECT_EQ(renderer->GetGfxContext()->IsTextTracking(), profile == 3);
        EXPECT_TRUE(Windows().empty()) << "a recorded session adopts the main window";
    }
    EXPECT_EQ(log.Count("hw acceleration is disabled by virtual channel."), 2u);
    EXPECT_EQ(log.Count("hw acceleration is disabled for session recording."), 1u);
}

TEST_F(Exports, NoMoreMonitorsCountThanTheRecordHolds) {
    host.tables.eng.EngQueryInformation = [](TebEngHandle, EngInformationClass what, void* buffer, uint32_t) {
        if (what != EngInformationClass::Monitors)
            return 1;
        auto& record = *static_cast<TebMonitorRecord*>(buffer);
        record.count = UINT32_MAX;
        // Nine strips, 10 wide, at 0, 10 and so on to 80, fill the session width of 90 set below.
        // If they did not add up, the DLL would fall back to one window and the test would not
        // reach its count of nine.
        for (int32_t i = 0; i < 9; ++i)
            record.monitors[i].window = record.monitors[i].session = {i * 10, 0, 10, 240};
        return 0;
    };
    params.sessionWidth = 90;
    Load();
    EXPECT_TRUE(Init());
    EXPECT_EQ(Windows().size(), 9u);
}

TEST_F(Exports, ObjectsThatTheDllDidNotMakeAreRefused) {
    Load();
    // All zeros, so there is no virtual table behind it; a virtual call on it would crash the
    // test.
    void* junk[64] = {};
    const GfxContextHolder holder = {reinterpret_cast<tev::gfx::GfxContext*>(junk)};
    params.hostContext = &holder;
    EXPECT_FALSE(Init());
    // Expected to return true even for a renderer it does not know. The next call has no result,
    // so coming back from it is the whole check.
    EXPECT_TRUE(dll.GfxSetSeamlessMode(reinterpret_cast<GfxRenderer*>(junk), true));
    dll.GfxRegisterSeamless(reinterpret_cast<GfxRenderer*>(junk), nullptr);
}

TEST_F(Exports, TheRendererPublishesItselfWhileItLives) {
    Load();
    Owned<GfxRenderer> renderer = Init();
    // The third argument is a change, not a total, and the flag picks the counter: true adds 3 to
    // SWContext, false adds 2 and then -1 to HWContext, leaving 1. The codec published is that of
    // the last call.
    renderer->UpdateDecoderContexts(CodecDefault, true, 3);
    renderer->UpdateDecoderContexts(CodecDefault, false, 2);
    renderer->UpdateDecoderContexts(CodecAv1, false, -1);
    EXPECT_EQ(test::Registry::Published(L"Renderer"), 1u);
    EXPECT_EQ(test::Registry::Published(L"SWContext"), 3u);
    EXPECT_EQ(test::Registry::Published(L"HWContext"), 1u);
    EXPECT_EQ(test::Registry::Published(L"VideoCodecType"), 9u);
    renderer.reset();
    EXPECT_EQ(test::Registry::Published(L"Renderer"), std::nullopt);
}

TEST(RendererChoice, FollowsTheRecordAndTheRegistry) {
    using enum RendererType;
    // Rows 0 and 4 differ in UseD3D11 alone: 1 gives D3D11, 2 gives D3D9Hybrid. Profile 3 gets
    // D3D9Hybrid in row 3 in spite of a 1. Row 2 gets D3D11 with its 10-bit colour, without
    // acceleration and with UseD3D11 at 0. WARP without hardware is enough for D3D11 with profile
    // 4 in row 1, but not with profile 3 in row 7.
    const struct {
        uint32_t profile;
        bool hardware;
        bool warp;
        uint32_t useD3D11;
        _Colorspace colorMode;
        RendererType expected;
    } cases[] = {
        {2, true, false, 1, ColorspaceRgb32, D3D11},      {4, false, true, 1, ColorspaceRgb32, D3D11},
        {3, false, false, 0, Colorspace10Bit, D3D11},     {3, true, true, 1, ColorspaceRgb32, D3D9Hybrid},
        {2, true, false, 2, ColorspaceRgb32, D3D9Hybrid}, {5, true, false, 1, ColorspaceRgb32, GdiHybrid},
        {2, false, false, 1, ColorspaceRgb32, Gdi},       {3, false, true, 1, ColorspaceRgb32, Gdi},
    };
    const test::TestPlatform platform({.vendorId = 0x1002});  // which gets 10-bit textures, not floating-point ones
    test::Registry registry;
    sample::Host host;
    const sample::VistrelLibrary dll;
    dll.GfxLoadTable(host.Loader(), host.Engine());
    for (const auto& row : cases) {
        // Set while the library is already loaded, so a value kept from the first start would fail
        // row 4.
        registry.SetUser(L"UseD3D11", row.useD3D11);
        const GfxInitRendererParams params = {.mainWindow = host.MainWindow(),
                                              .sessionWidth = 320,
                                              .sessionHeight = 240,
                                              .qwProfile = row.profile,
                                              .gcColorMode = row.colorMode,
                                              .enableHwAcceleration = row.hardware,
                                              .useWarp = row.warp};
        const Owned<GfxRenderer> renderer(dll.GfxInitRenderer(&params));
        // A missing renderer becomes the enum's zero value instead of being dereferenced. The row
        // is a reference into the array, so the subtraction gives its index.
        EXPECT_EQ(renderer ? renderer->GetRendererType() : RendererType{}, row.expected) << "row " << &row - cases;
    }
    dll.GfxUnloadTable();
}

// The old renderer's targets, of every kind, hold windows and a set that the session has dropped.
TEST(RebuiltWindows, AnEarlierRendererFailsCleanlyBesideTheNewOne) {
    for (const test::Configuration& configuration : test::renderers::kAll) {
        SCOPED_TRACE(configuration);
        // Declared before the session, so that it is there when the session starts and outlasts
        // it.
        const std::shared_ptr<void> environment = configuration.environment();
        test::Session session(configuration.options);
        const auto useOld = [&] {
            EXPECT_TRUE(test::DrawFill(session.Primary(), {0, 0, 9, 9}, 0xFF));
            // The results of the frame and the repaint are ignored: with the windows gone it is
            // enough that the calls return.
            session.EndFrame();
            session.Repaint({0, 0, 9, 9});
            EXPECT_EQ(session.Context().GetIWindows(), nullptr);
        };
        // A complete frame first, so that the old renderer has presented into its windows before
        // they are replaced.
        test::DrawFill(session.Primary(), {0, 0, 320, 240}, 0xFF00);
        ASSERT_EQ(session.EndFrame(), RenderResult::Done);

        session.host.layout.monitors = kTwoMonitors;
        const GfxInitRendererParams params = {session.host.MainWindow(), 320, 240, 0, 2, ColorspaceRgb32};
        const Owned<GfxRenderer> next(session.library.GfxInitRenderer(&params));
        ASSERT_TRUE(next);
        EXPECT_EQ(ChildrenOf(session.host.MainWindow()).size(), 2u);
        useOld();
        session.SetSeamless(true);
        session.host.seamless.Open({0, 0, 50, 50}, {0, 0, 50, 50});
        useOld();
    }
}

// Another start would run another context of the decoder library, and leave the surfaces drawing into what nothing
// presents any more.
TEST(RendererStart, IsRefusedWhileTheRendererIsInitialized) {
    const test::Image picture = test::Noise(320, 240, 7);
    for (const test::Configuration& configuration : test::renderers::kAll) {
        SCOPED_TRACE(configuration);
        const std::shared_ptr<void> environment = configuration.environment();
        const test::LogCapture log;
        sample::SessionOptions options = configuration.options;
        options.companions = {sample::kDecoderLibrary};
        test::Session session(options);
        const kelvor::Control& library = kelvor::LoadedControl();
        const int started = library.qwsrContexts;

        EXPECT_FALSE(session.Renderer().Initialize(&session.Context()));
        EXPECT_EQ(log.Count("tev::gfx::Renderer::Initialize :: the renderer is already initialized"), 1u);
        // Compared with the number from before the call, so a context opened and left behind by
        // the refused start would show.
        EXPECT_EQ(library.qwsrContexts, started);
        // The surface from before the refused start still has to be the one that is presented, so
        // the picture is compared both in the surface and on the screen.
        EXPECT_TRUE(test::DrawImage(session.Primary(), picture, 0, 0));
        EXPECT_EQ(session.EndFrame(), RenderResult::Done);
        EXPECT_TRUE(test::SameImage(test::ReadBack(session.Primary()), picture));
        EXPECT_TRUE(test::ScreenShows(picture));
        session.StopRenderer();
        EXPECT_EQ(library.qwsrContexts, 0);
    }
}

// A full flush presents only while no surface of the map holds dirty rectangles.
TEST(SurfaceMap, ASurfaceReleasedWithoutNoticeLeavesIt) {
    test::Session session;
    const test::Image picture = test::Noise(320, 240, 1);
    test::DrawImage(session.Primary(), picture, 0, 0);
    // The picture stays in the surface but is no longer pending, which leaves surface 5 as the one
    // with a dirty rectangle.
    session.Primary().ClearDirtyRects();
    Owned<GfxSurface> forgotten(session.Renderer().CreateSurface(5, 8, 8));
    test::DrawFill(*forgotten, {0, 0, 8, 8}, 0xFF);
    // If the surface stayed in the map, its rectangle would keep the repaint below from
    // presenting.
    forgotten.reset();
    EXPECT_EQ(session.Repaint(picture.Bounds()), RenderResult::Done);
    EXPECT_TRUE(test::ScreenShows(picture));
}

// Against the documented order, as a host that ends in the wrong order does. The renderer's memory may be the host's
// again by then, so the surface touches none of it.
TEST(SurfaceMap, ASurfaceReleasedAfterItsRendererTouchesNothingOfIt) {
    for (const test::Configuration& configuration : test::renderers::kAll) {
        SCOPED_TRACE(configuration);
        const std::shared_ptr<void> environment = configuration.environment();
        const test::LogCapture log;
        test::Session session(configuration.options);
        Owned<GfxSurface> late(session.Renderer().CreateSurface(1, 16, 16));
        ASSERT_TRUE(late);
        EXPECT_TRUE(test::DrawFill(*late, {0, 0, 16, 16}, 0xFF));
        EXPECT_TRUE(test::DrawFill(session.Primary(), {0, 0, 16, 16}, 0xFF));
        EXPECT_EQ(session.EndFrame(), RenderResult::Done);

        // Made before the stop, to hold on to the renderer's memory so that a write after its end
        // can be seen.
        const test::KeptBlock renderer(session.library.Module(), &session.Renderer());
        session.StopRenderer();
        ASSERT_TRUE(renderer.Kept());
        {
            // The release could also hang, for instance on a lock of the dead renderer; the block
            // limits the deadline to that one call.
            const test::Deadline deadline("The surface's Release");
            late.reset();
        }
        EXPECT_EQ(renderer.Changed(), 0u);
        EXPECT_EQ(log.Count("the renderer that made the surface is gone."), 1u);
    }
}

TEST(PlugIn, HearsNothingOfWhatIsDrawnWhileVisualizationIsOff) {
    test::Session session({.companions = {sample::kVisualizationPlugIn}, .configure = [](auto& context) {
                               context.SetEnableVisualization(0);
                               context.SetVisualInst(1);
                           }});
    // Without a loaded plug-in the test would pass for the wrong reason.
    ASSERT_TRUE(session.Context().GetPantoscanProc());
    const test::Image picture = test::Noise(60, 30, 1);
    const POINT belowThePanel = {10, 200};
    const _QWDrawHint hint = {};
    test::DrawImage(session.Primary(), picture, belowThePanel.x, belowThePanel.y, &hint);
    // On again only after the drawing: a plug-in that had heard of it could now change what is
    // shown, and the picture would not arrive as it was drawn.
    session.Context().SetEnableVisualization(1);
    EXPECT_EQ(session.EndFrame(), RenderResult::Done);
    EXPECT_TRUE(test::ScreenShows(picture, belowThePanel));
}

TEST(PlugIn, IsFoundBesideAModuleWhosePathIsAsLongAsPathsGet) {
    namespace fs = std::filesystem;
    const fs::path build = sample::VistrelLibrary::BuildFolder();
    // Sized to the limit: MAX_PATH is 260 and the literal takes 16 with its terminator, which
    // leaves 244 letters. The module's path is then 3 + 244 + 1 + 11 = 259 characters plus a
    // terminator, while that of Pantoscope.dll has 262 and is over the limit.
    const fs::path folder = L"C:\\" + std::wstring(MAX_PATH - std::size(L"C:\\\\Vistrel.dll"), L'x');
    const auto unlimited = [&](const wchar_t* file) { return L"\\\\?\\" + (folder / file).native(); };
    // A repeated run finds the folder of the first one.
    ASSERT_TRUE(CreateDirectoryW(unlimited(L"").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CopyFileW((build / "bin/Vistrel.dll").c_str(), unlimited(L"Vistrel.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((build / "standins/Pantoscope.dll").c_str(), unlimited(L"Pantoscope.dll").c_str(), FALSE));

    const HMODULE module = LoadLibraryW((folder / "Vistrel.dll").c_str());
    ASSERT_TRUE(module);
    const auto create = reinterpret_cast<decltype(&CreateGfxContext)>(
        reinterpret_cast<void*>(GetProcAddress(module, "CreateGfxContext")));
    tev::gfx::GfxContext* context = create();
    EXPECT_TRUE(context->IsVisualizationEnabled());
    // Done by hand and before FreeLibrary, because the context's code lies in the module. The
    // plug-in has to be unloaded along with the context, which the next line checks.
    context->Destroy(tev::gfx::kDestroyAndFree);
    EXPECT_FALSE(GetModuleHandleW(L"Pantoscope.dll"));
    FreeLibrary(module);
}

}  // namespace

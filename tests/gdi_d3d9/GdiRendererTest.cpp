/*
 * Runs the GDI surface, its bitmaps, text tracking and the renderer against a sample host, and
 * judges them by pixels read back, by the reports that blits fill in and by log lines. A Session
 * ties the host, the renderer and the primary surface together: commands draw into the surface,
 * and EndFrame is the step after which the windows may show it. Failures are staged by changing
 * the host's tables and answers or by hooking system functions, which has to happen before the
 * step that is meant to fail.
 */
#include <thread>

#include "standins/platform/hooks/ExportHook.h"
#include "tests/gdi_d3d9/SurfaceTesting.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Registry.h"
#include "tests/support/TestPlatform.h"

namespace test {
namespace {

using namespace tev::gfx;

TEST(GdiSurface, AComplexClipRegionIsBuiltInPieces) {
    Session session;
    std::vector<RECT> rects;
    Image expected(320, 240);
    for (int i = 0; i < 40; ++i) {
        // The rectangles run down the diagonal without touching: one spans x from 7i to 7i + 4 and
        // the next starts at 7i + 7. The last ends at 277, 204, still inside the picture.
        rects.push_back(RectAt(7 * i, 5 * i, 4, 9));
        expected.Fill(rects.back(), 0xFFFFFF);
    }
    const Image white(320, 240, 0xFFFFFF);
    // A count of 0 is valid even with a null pointer, and shuts everything out. If the white drawn
    // next got through, it would show between the rectangles at the end.
    EXPECT_TRUE(session.Primary().CmdChangeComplexClipRegion(0, nullptr));
    EXPECT_TRUE(DrawImage(session.Primary(), white, 0, 0));
    EXPECT_TRUE(session.Primary().CmdChangeComplexClipRegion(40, rects.data()));
    EXPECT_TRUE(DrawImage(session.Primary(), white, 0, 0));
    // Whatever regions were needed on the way are given back by now; one is still held.
    EXPECT_EQ(session.host.graphics.Lent().regions, 1u);
    EXPECT_TRUE(SameImage(ReadBack(session.Primary()), expected));
}

// The report as a tuple, so that two of them can be compared in one expectation.
auto Fields(const _QWInvalidSource& report) {
    return std::tuple(report.isNew, report.surfaceId, report.surfaceWidth, report.surfaceHeight, report.destination);
}

TEST(GdiSurface, ThePrimaryReportsEveryUnavailableSource) {
    Session session;
    GfxSurface& primary = session.Primary();
    GfxSurface& offScreen = session.CreateSurface(5, 60, 40);
    session.host.graphics.unavailableSource = {10, 10, 20, 15};

    _QWInvalidSource report = {};
    // The source lies clear of the unavailable area, so the report stays as it was.
    EXPECT_TRUE(Scroll(primary, {50, 50, 80, 80}, {}, kSourceCopy, &report));
    EXPECT_EQ(Fields(report), Fields({}));
    // The area {10, 10, 20, 15} is reported where it lands: moved by 100, 200 it becomes {110,
    // 210, 120, 215}.
    EXPECT_TRUE(Scroll(primary, {0, 0, 30, 30}, {100, 200}, kSourceCopy, &report));
    EXPECT_EQ(Fields(report), Fields({1, 0, 320, 240, {110, 210, 120, 215}}));
    report = {};
    // The primary's report is marked new again, although the same area was reported just before.
    // An off-screen surface behaves differently, as the next test shows.
    EXPECT_TRUE(BlitSurface(offScreen, {1, 2}, primary, {0, 0, 30, 30}, &report));
    EXPECT_EQ(Fields(report), Fields({1, 0, 320, 240, {11, 12, 21, 17}}));
    // The report is optional: an unavailable source does no harm when nobody asks about it.
    EXPECT_TRUE(BlitSurface(offScreen, {1, 2}, primary, {0, 0, 30, 30}, nullptr));
}

TEST(GdiSurface, AnOffScreenSourceIsFlaggedOnce) {
    Session session;
    GfxSurface& offScreen = session.CreateSurface(5, 60, 40);
    const auto reportOf = [&](const RECT& from) {
        _QWInvalidSource report = {};
        EXPECT_TRUE(BlitSurface(session.Primary(), {}, offScreen, from, &report));
        return Fields(report);
    };
    EXPECT_EQ(reportOf({0, 0, 60, 40}), Fields({}));
    // One column beyond the width of 60 is enough to flag the surface. The destination stays
    // empty, as the whole source is in doubt and not a part of it.
    EXPECT_EQ(reportOf({0, 0, 61, 40}), Fields({1, 5, 60, 40}));
    // The flag outlives the blit that caused it: a source well inside is still reported, but no
    // longer as new.
    EXPECT_EQ(reportOf({0, 0, 10, 10}), Fields({0, 5, 60, 40}));

    session.host.graphics.unavailableSource = {0, 0, 5, 5};
    _QWInvalidSource report = {};
    // What the host says is unavailable is not passed on when an off-screen surface scrolls within
    // itself.
    EXPECT_TRUE(Scroll(offScreen, {0, 0, 9, 9}, {20, 20}, kSourceCopy, &report));
    EXPECT_EQ(Fields(report), Fields({}));
}

TEST(GdiSurface, WorksWithoutPixelsButNotWithoutAContext) {
    Session session;
    TevGraphTable& graph = session.host.tables.graph;
    // Replaced after the session has its primary surface, so only surfaces created from here on go
    // without pixels.
    graph.GraphCreateDIBSection = [](HGDC*, const _QWBitmapInfo*, void*, HostBitmap**, void*) { return -1; };
    GfxSurface& withoutPixels = session.CreateSurface(1, 60, 40);
    _QWInvalidSource report = {};
    EXPECT_TRUE(BlitSurface(session.Primary(), {}, withoutPixels, {0, 0, 9, 9}, &report));
    // The surface counts as flagged from the start, so even its first report is not new.
    EXPECT_EQ(Fields(report), Fields({0, 1, 60, 40}));

    // The earlier replacement still holds, so this surface gets neither pixels nor a device
    // context.
    graph.GraphCreateCompatibleDC = [](HGDC*, HGDC**) { return -1; };
    GfxSurface& withoutContext = session.CreateSurface(2, 60, 40);
    // This succeeds without a context, whereas the brush, the fill and the blit below need one.
    EXPECT_TRUE(withoutContext.CmdChangeTextMode());
    EXPECT_FALSE(withoutContext.CmdNewSolidBrush(ColorOf(0)));
    EXPECT_FALSE(DrawFill(withoutContext, {0, 0, 9, 9}, 0));
    EXPECT_FALSE(BlitSurface(session.Primary(), {}, withoutContext, {0, 0, 9, 9}));
    Image copy(60, 40);
    // A bitmap object is still handed out; it is the copy from it that fails.
    const sample::Owned<GfxBitmap> bitmap(withoutContext.CreateGfxBitmap());
    EXPECT_FALSE(bitmap->CopyBitmap({}, nullptr, copy.pixels.data(), copy.Pitch(), true));
}

TEST(GdiBitmap, CopiesEndWhenTheHostTakesItsBitmapAway) {
    Session session({.width = 1000, .height = 700});
    const Image picture = Noise(1000, 700, 1);
    EXPECT_TRUE(DrawImage(session.Primary(), picture, 0, 0));
    const sample::Owned<GfxBitmap> bitmap(session.Primary().CreateGfxBitmap());
    sample::Owned<GfxBitmap> newer(session.Primary().CreateGfxBitmap());

    std::atomic<int> copies = 0;
    // Ends only when a copy is refused, so a bitmap that went on copying after the release would
    // hang the test. Each copy that succeeds must hold the whole picture.
    const auto copyUntilRefused = [&] {
        for (Image copy(1000, 700); bitmap->CopyBitmap({}, nullptr, copy.pixels.data(), copy.Pitch(), true); ++copies)
            EXPECT_TRUE(SameImage(copy, picture));
    };
    // Declared after the bitmap and the counter, so the threads are joined before either goes
    // away.
    std::jthread threads[] = {std::jthread(copyUntilRefused), std::jthread(copyUntilRefused)};
    // Waits until copies have demonstrably worked, so that the release meets threads that are busy
    // copying.
    EXPECT_TRUE(Eventually([&] { return testing::AssertionResult(copies > 10); }));

    // What the host does before it frees the bitmap. From then on, what the bitmap holds must not be seen.
    HostBitmap& host = *session.host.graphics.Shadow()->bitmap;
    // This may return only when no copy is still reading. The bits are cleared right afterwards,
    // and a copy still under way would pick up zeros and fail its comparison.
    host.onRelease(host.reference);
    std::memset(host.bits, 0, picture.Pitch() * picture.height);
    // The callback is taken back once it has run, so the host has nothing left to call.
    EXPECT_EQ(host.onRelease, nullptr);
    Image copy(1000, 700);
    // The second bitmap of the same surface is cut off as well, though no copy was running on it.
    EXPECT_FALSE(newer->CopyBitmap({}, nullptr, copy.pixels.data(), copy.Pitch(), true));
}

TEST(GdiBitmap, ACopyThatFailsHalfwayLeavesTheDestinationUntouched) {
    Session session;
    GfxSurface& primary = session.Primary();
    const sample::Owned<GfxBitmap> bitmap(primary.CreateGfxBitmap());
    Image copy(320, 240, 0xABCDEF);
    // The first copy takes the whole picture. With it done and the dirty rectangles cleared, just
    // the two drawings below remain to be copied.
    EXPECT_TRUE(bitmap->CopyBitmap({}, nullptr, copy.pixels.data(), copy.Pitch(), true));
    bitmap->ClearDirtyRects();
    // Two bands of rows, which are read one after the other.
    EXPECT_TRUE(DrawImage(primary, Noise(30, 10, 1), 5, 5));
    EXPECT_TRUE(DrawImage(primary, Noise(30, 10, 2), 50, 100));

    // Static, because the replacement must be a plain function pointer and so cannot capture
    // locals.
    static decltype(&GetDIBits) real;
    static int reads;
    // A static keeps its value when the test is run again in the same process.
    reads = 0;
    const standins::ExportHook secondFails(
        L"gdi32.dll", "GetDIBits",
        +[](HDC dc, HBITMAP handle, UINT first, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
            // GetDIBits returns 0 on failure. The first band is read for real, so its pixels are
            // at hand when the second fails.
            return ++reads == 2 ? 0 : real(dc, handle, first, lines, bits, info, usage);
        },
        &real);
    const Image before = copy;
    const LogCapture log;
    EXPECT_FALSE(bitmap->CopyBitmap({}, nullptr, copy.pixels.data(), copy.Pitch(), false));
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(log.Has("tev::gfx::GDIBitmap::CopyBitmapImpl :: GetDIBits failed, last error"));
    // Not even the first band, which was read successfully, may have reached the destination.
    EXPECT_TRUE(copy == before);
}

// Tracked text is kept beside the surface and drawn again when video covers it. The session has to
// be declared before the surface, which refers into it.
class GdiTextTracking : public testing::Test {
protected:
    // Shows a new picture everywhere, and ends the frame.
    Image Cover(const _QWDrawHint& hint) {
        // The seed grows with each call, so no picture equals an earlier one, and it stays far
        // from the 100 used for the text.
        const Image picture = Noise(320, 240, ++seed);
        EXPECT_TRUE(RenderImage(surface, picture, {}, &hint));
        EXPECT_EQ(session.EndFrame(), RenderResult::Done);
        return picture;
    }

    Session session{{.profile = 3, .textTracking = true}};
    GfxSurface& surface = session.Primary();
    const Image text = Noise(30, 12, 100);
    uint32_t seed = 0;
};

TEST_F(GdiTextTracking, TextComesBackOverVideoThatMeetsIt) {
    EXPECT_EQ(TrackText(surface, text, 40, 20), 0);
    EXPECT_EQ(TrackText(surface, text, 100, 20), 0);
    // A still picture covers tracked text for good; nothing is drawn over it.
    Image expected = Cover(kStillHint);
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));

    // The text ignores the clip region, which holds again afterwards.
    const RECT clip = {0, 0, 5, 5};
    EXPECT_TRUE(surface.CmdChangeSimpleClipRegion(&clip));
    const Image video = Noise(100, 100, 7);
    const Image white(9, 9, 0xFFFFFF);
    // The video spans x from 0 to 100. It meets the text at 40, but the one at 100 starts just
    // where it ends and stays hidden.
    EXPECT_TRUE(RenderImage(surface, video, {}, &kVideoHint));
    // Drawn before the frame ends, this is cut to the clip region and is part of what the screen
    // shows. The same drawing after the frame proves that the region was restored.
    EXPECT_TRUE(DrawImage(surface, white, 0, 0));
    EXPECT_EQ(session.EndFrame(), RenderResult::Done);
    EXPECT_TRUE(DrawImage(surface, white, 0, 0));
    // The video is expected whole: the clip region does not hold it back either.
    expected.Paste(video, 0, 0);
    expected.Paste(text, 40, 20);
    expected.Fill(clip, 0xFFFFFF);
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
    EXPECT_TRUE(ScreenShows(expected.Crop({0, 0, 100, 100})));

    EXPECT_FALSE(RenderImage(surface, video, {}, nullptr)) << "nothing says whether it is video";
}

TEST_F(GdiTextTracking, DeletesTheNewestFirstEvenOverTheEdge) {
    EXPECT_EQ(TrackText(surface, text, 300, 235), 0);
    // A second text at the very same place and size, so the deletion below has to choose between
    // the two.
    EXPECT_EQ(TrackText(surface, Noise(30, 12, 101), 300, 235), 0);
    EXPECT_EQ(TrackText(surface, text, 16, 16), 0);
    // The size must match exactly: 29 instead of 30 finds nothing and gives -2.
    EXPECT_EQ(surface.TextTrackingDeleteText(16, 16, 29, 12), -2);
    EXPECT_EQ(surface.TextTrackingDeleteText(16, 16, 30, 12), 0);
    // The full size is given although the surface cuts the text off at 320, 240. The newer text
    // goes and the older one is left to come back.
    EXPECT_EQ(surface.TextTrackingDeleteText(300, 235, 30, 12), 0);
    Image expected = Cover(kVideoHint);
    expected.Paste(text, 300, 235);
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));

    surface.ResetTextTracking();
    expected = Cover(kVideoHint);
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
}

TEST_F(GdiTextTracking, KeepsOnlyWholeTilesAndTheirColours) {
    const _QWBitmapInfo info = text.Info();
    // One byte short of what the description calls for.
    const GuardedBuffer tooFew(text.pixels.data(), text.Pitch() * text.height - 1);
    EXPECT_EQ(surface.TextTrackingDrawText(0, 0, &info, tooFew.data(), tooFew.size()), -2);
    EXPECT_EQ(surface.TextTrackingDrawText(0, 0, nullptr, tooFew.data(), tooFew.size()), -2);
    // At x = 320 no pixel of the text would fall on the surface.
    EXPECT_EQ(TrackText(surface, text, 320, 0), -2);

    _QWColor colors[] = {ColorOf(0x112233), ColorOf(0x445566)};
    const _QWBitmapInfo monochrome = {8, 1, ColorspaceMonochrome, 0, colors};
    // The high four bits are 0 and take the first colour, the low four are 1 and take the second.
    // A monochrome row of 8 pixels is padded to 4 bytes.
    const uint8_t bits[4] = {0x0F};
    EXPECT_EQ(surface.TextTrackingDrawText(50, 50, &monochrome, bits, 4), 0);
    // The colours are overwritten after the call, yet the text comes back in the old ones, so they
    // must have been taken over when it was tracked.
    colors[0] = colors[1] = ColorOf(0);

    Image expected = Cover(kVideoHint);
    expected.Fill({50, 50, 54, 51}, 0x112233);
    expected.Fill({54, 50, 58, 51}, 0x445566);
    EXPECT_TRUE(SameImage(ReadBack(surface), expected));
}

// Leaves a known picture in the windows, for a later one to be told from.
Image ShowFirstPicture(Session& session) {
    const Image first = Noise(320, 240, 1);
    EXPECT_TRUE(DrawImage(session.Primary(), first, 0, 0));
    EXPECT_EQ(session.EndFrame(), RenderResult::Done);
    EXPECT_TRUE(ScreenShows(first));
    return first;
}

// Unlike the screen, the render window holds at once what has been presented, so it can tell that nothing was.
Image WindowPicture(Session& session) {
    Image picture(320, 240);
    const sample::DeviceContext memory(sample::Area::Of(picture.Bounds()));
    const HWND window = GetWindow(session.host.MainWindow(), GW_CHILD);
    const HDC dc = GetDC(window);
    EXPECT_TRUE(BitBlt(memory.hdc, 0, 0, picture.width, picture.height, dc, 0, 0, SRCCOPY));
    ReleaseDC(window, dc);
    std::copy_n(static_cast<const Pixel*>(memory.bitmap->bits), picture.pixels.size(), picture.pixels.begin());
    return picture;
}

TEST(GdiRenderer, PresentsNothingUntilTheHostAllowsIt) {
    for (const bool atomicDisplay : {true, false}) {
        Session session({.prepareHost = [&](sample::Host& host) {
            host.answers.mayPresent = 0;
            host.answers.settings["Quillon3.0/EnableAtomicDisplay"] = atomicDisplay;
        }});
        // Nothing has been drawn, so the host is not even asked and its flags stay 0.
        EXPECT_EQ(session.EndFrame(), RenderResult::Done);
        EXPECT_EQ(session.host.VornFlags(), 0u) << "no present was due";

        // Each round has its own picture, so what the earlier one left on the screen cannot pass
        // for it.
        const Image picture = Noise(320, 240, 2 + atomicDisplay);
        for (const uint32_t answer : {0, 1}) {
            session.host.answers.mayPresent = answer;
            EXPECT_TRUE(DrawImage(session.Primary(), picture, 0, 0));
            EXPECT_EQ(session.EndFrame(), RenderResult::Done);
            EXPECT_EQ(session.host.VornFlags(), atomicDisplay ? TevVornTable::kFlagAtomicDisplay : 0);
        }
        // Not even the frame that got the answer 1 is in the window yet; the picture appears with
        // the next one.
        EXPECT_FALSE(SameImage(WindowPicture(session), picture));

        // Once allowed, it does not ask again, and shows what was drawn meanwhile.
        session.host.answers.mayPresent = 0;
        // Paints one pixel in the colour it already has: a present becomes due, but the picture
        // stays the same.
        EXPECT_TRUE(DrawFill(session.Primary(), {0, 0, 1, 1}, picture.At(0, 0)));
        EXPECT_EQ(session.EndFrame(), RenderResult::Done);
        EXPECT_TRUE(ScreenShows(picture));
    }
}

TEST(GdiRenderer, ARepaintWaitsForTheEndOfTheFrame) {
    Session session;
    const Image first = ShowFirstPicture(session);
    const Image second = Noise(320, 240, 2);
    EXPECT_TRUE(DrawImage(session.Primary(), second, 0, 0));
    // The repaint reports success but presents nothing, because the second picture belongs to a
    // frame that has not ended.
    EXPECT_EQ(session.Repaint(second.Bounds()), RenderResult::Done);
    EXPECT_TRUE(SameImage(WindowPicture(session), first));
    EXPECT_EQ(session.EndFrame(), RenderResult::Done);
    EXPECT_TRUE(SameImage(WindowPicture(session), second));
}

TEST(GdiRenderer, ARecordedSessionIsDrawnButNeverPresented) {
    Session session({.configure = [](VistrelContext& context) { context.SetSessionRecording(true); }});
    const Image picture = Noise(320, 240, 4);
    EXPECT_TRUE(DrawImage(session.Primary(), picture, 0, 0));
    EXPECT_EQ(session.EndFrame(), RenderResult::Done);
    EXPECT_EQ(session.Repaint(picture.Bounds()), RenderResult::Done);
    // Neither the end of the frame nor the repaint reached the window, while the surface itself
    // holds the picture.
    EXPECT_FALSE(SameImage(WindowPicture(session), picture));
    EXPECT_TRUE(SameImage(ReadBack(session.Primary()), picture));
}

TEST(GdiRenderer, FollowsTheHostToANewDeviceContext) {
    Session session;
    ShowFirstPicture(session);
    // The host swaps its shadow context under a running renderer. Drawing that still went to the
    // old one would never reach the screen.
    session.host.graphics.ReplaceShadow(320, 240, ColorspaceRgb32);
    const Image second = Noise(320, 240, 2);
    EXPECT_TRUE(DrawImage(session.Primary(), second, 0, 0));
    EXPECT_EQ(session.EndFrame(), RenderResult::Done);
    EXPECT_TRUE(ScreenShows(second));
}

TEST(GdiRenderer, InARemoteSessionPresentsByDirect3DOnlyWithAGpuOrWhenToldTo) {
    // The hook is a plain function, so the pointer to the real one has to be static. Other metrics
    // are passed on to it.
    static int (*real)(int);
    const standins::ExportHook remote(
        L"user32.dll", "GetSystemMetrics", +[](int index) { return index == SM_REMOTESESSION ? 1 : real(index); },
        &real);
    constexpr uint32_t kNoGpuVendor = 0x1414;
    const struct {
        standins::PlatformOptions platform;
        bool configured;
        RendererType expected;
    } cases[] = {{{}, false, RendererType::GdiHybrid},
                 {{.vendorId = kNoGpuVendor}, false, RendererType::Gdi},
                 {{.vendorId = kNoGpuVendor}, true, RendererType::GdiHybrid}};
    for (const auto& row : cases) {
        Registry registry;
        // The setting has to be in place before the session is created, as that is where the
        // renderer is chosen.
        if (row.configured)
            registry.SetMachine(L"PresentDevice", 1);
        const TestPlatform platform(row.platform);
        // The session is told which renderer to expect; the number printed on failure is the index
        // of the case.
        EXPECT_NO_THROW(Session({.renderer = RendererType::GdiHybrid}, row.expected)) << &row - cases;
    }
}

TEST(GdiRenderer, NeedsTheHostsStateAndContext) {
    const LogCapture log;
    EXPECT_ANY_THROW(Session({.prepareHost = [](sample::Host& host) { host.tables.vorn.VORNQueryValue = nullptr; }}));
    EXPECT_TRUE(log.Has("GDIRenderer::Initialize :: vorn is not initialized."));
    // The answers for both contexts are taken away together, so there is none to fall back on.
    EXPECT_ANY_THROW(Session({.prepareHost = [](sample::Host& host) {
        host.answers.hasScreenContext = host.answers.hasShadowContext = false;
    }}));
}

}  // namespace
}  // namespace test

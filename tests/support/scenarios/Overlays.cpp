/*
 * Checks what is laid over the picture on its way to the screen: the dim layer, the statistics
 * panel and the outlines of the visualization plug-in. The tests draw through Scenario, which
 * keeps the expected picture beside the surface, then change a setting and compare captures of the
 * screen with it. Some also read the primary surface back, which must hold the picture without any
 * overlay.
 */
#include "sample/Screen.h"
#include "tests/support/scenarios/Scenarios.h"

namespace test {
namespace {

using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

// No channel is above 0xD0, so the background is never counted as text.
constexpr Pixel kBackground = 0x5070A0;

// The panel has seven lines of white text over the picture, which is plain there, darkened by a layer that lets most
// of it through however often it is drawn.
AssertionResult IsPanel(const Image& panel) {
    constexpr int kLines = 7;
    constexpr int kLineHeight = 25;
    for (int line = 0; line < kLines; ++line) {
        // Seven lines of 25 rows reach down to row 175. At least 100 bright pixels in a band count
        // as text.
        const Image band = panel.Crop(RectAt(0, line * kLineHeight, panel.width, kLineHeight));
        if (std::ranges::count_if(band.pixels, [](Pixel pixel) { return ColorOf(pixel).red > 0xD0; }) < 100)
            return AssertionFailure() << "the panel has no text in line " << line;
    }
    // Six columns at the left edge, free of text, show the layer by itself.
    const Image margin = panel.Crop({0, 0, 6, panel.height});
    // A margin with half the background's blue gives 50. The division rounds down, which the
    // tolerance below makes up for.
    const int brightness = ColorOf(margin.At(0, 0)).blue * 100 / ColorOf(kBackground).blue;
    if (brightness < 25 || brightness > 90)
        return AssertionFailure() << "the panel leaves " << brightness << "% of the brightness";
    // Holding the whole margin against one brightness also shows that the layer is even.
    return SameImage(margin, Dimmed(Image(margin.width, margin.height, kBackground), brightness), kDimTolerance);
}

// Which pixel next to an edge a line falls on is up to the graphics interface.
AssertionResult IsOutlined(Image screen, const Image& picture, const RECT& rect, Pixel color) {
    // Each strip is two pixels thick and straddles its edge, so a line on either side of it is
    // found. For a rectangle 100 wide the upper strip is 102 by 2.
    const RECT edges[] = {{rect.left - 1, rect.top - 1, rect.right + 1, rect.top + 1},
                          {rect.left - 1, rect.bottom - 1, rect.right + 1, rect.bottom + 1},
                          {rect.left - 1, rect.top - 1, rect.left + 1, rect.bottom + 1},
                          {rect.right - 1, rect.top - 1, rect.right + 1, rect.bottom + 1}};
    for (const RECT& edge : edges) {
        const Image strip = screen.Crop(edge);
        // Up to four pixels of the line may be missing, as at the corners: a strip 102 long needs
        // 98.
        if (std::ranges::count(strip.pixels, color) < std::max(strip.width, strip.height) - 4)
            return AssertionFailure() << "no line in " << edge;
    }
    // With the strips covered by the picture, the rest must equal it, so nothing may be drawn away
    // from the edges and no earlier outline may be left.
    for (const RECT& edge : edges)
        screen.Paste(picture.Crop(edge), edge.left, edge.top);
    return SameImage(screen, picture);
}

}  // namespace

bool Overlays::Link() {
    return true;
}

TEST_P(Overlays, DimIsAppliedOnceAndTheWholePictureComesBack) {
    Start();
    Draw(Noise(320, 240, 1));
    ASSERT_TRUE(FollowsChanges(picture.Bounds(), [&] { return ScreenShows(picture); }));

    // No repaint: a small change must be enough for the whole window to follow the setting.
    for (const int percentage : {40, 75}) {
        SCOPED_TRACE(percentage);
        session->Context().SetDimSettings(1, percentage);
        // A layer drawn over its own result would show: at 40 percent a channel of 200 becomes 80,
        // and 32 if dimmed twice.
        const auto showsDimmed = [&] { return ScreenShows(Dimmed(picture, percentage), {}, kDimTolerance); };
        ASSERT_TRUE(FollowsChanges(picture.Bounds(), showsDimmed));
        RepaintAll();
        ASSERT_TRUE(FollowsChanges(picture.Bounds(), showsDimmed));
        // Dimming is switched off between the two percentages, so each starts from the plain
        // picture.
        session->Context().SetDimSettings(0, 0);
        ASSERT_TRUE(FollowsChanges(picture.Bounds(), [&] { return ScreenShows(picture); }));
    }
    // The layer belongs to the screen alone and must not have reached the surface.
    EXPECT_TRUE(SameImage(ReadBack(session->Primary()), picture));
}

TEST_P(Overlays, DimReplacesThePanelAndCoversOverlappingChangesAndScrollsOnce) {
    Start({.width = 400, .configure = [](auto& context) { context.SetVisualInst(1); }});
    Draw(Noise(400, 240, 1));
    session->Context().SetDimSettings(1, 50);

    // Beyond a hundred, the rectangles of a frame are merged.
    for (const int count : {1, 12, 150}) {
        // Each image lies two columns and one row beyond the last, so neighbours overlap. The
        // 150th ends at column 298 + 41 = 339 and row 182, still inside the picture.
        for (int change = 0; change < count; ++change) {
            const Image image = Noise(41, 33, change + count);
            picture.Paste(image, change * 2, change);
            ASSERT_TRUE(DrawImage(session->Primary(), image, change * 2, change));
        }
        // Source and destination overlap, as the block of 100 by 80 moves by only ten pixels each
        // way. Crop makes a copy first, so the expected picture is not overwritten while it is
        // read.
        const _QWPoint from = {200, 110};
        const _QWPoint to = {190, 100};
        picture.Paste(picture.Crop(RectAt(from.x, from.y, 100, 80)), to.x, to.y);
        ASSERT_TRUE(session->Primary().CmdSrcToSrcBitBlt(&to, &from, 100, 80, kSourceCopy, nullptr, nullptr));
        ASSERT_EQ(session->EndFrame(), RenderResult::Done);
        // Presenting the same part twice more without a change must not darken it further.
        for (int repaint = 0; repaint < 2; ++repaint)
            ASSERT_EQ(session->Repaint(RectAt(180, 90, 150, 120)), RenderResult::Done);
        ASSERT_TRUE(ScreenShows(Dimmed(picture, 50), {}, kDimTolerance)) << count;
    }
}

TEST_P(Overlays, AScrolledViewStaysThroughTheDimming) {
    Start();
    Draw(Noise(320, 240, 1));
    const RECT view = RectAt(33, 71, 150, 100);
    session->Scroll({150, 100}, {view.left, view.top});
    session->Context().SetDimSettings(1, 50);
    // Changes are made inside the view, where the screen can show them, and the expected picture
    // is cut to it.
    ASSERT_TRUE(FollowsChanges(view, [&] { return ScreenShows(Dimmed(picture.Crop(view), 50), {}, kDimTolerance); }));
    session->Context().SetDimSettings(0, 0);
    EXPECT_TRUE(FollowsChanges(view, [&] { return ScreenShows(picture.Crop(view)); }));
}

TEST_P(Overlays, WithTheOverlaySwitchOffOnlyDimIsDrawn) {
    Start({.configure = [](auto& context) {
        context.SetVisualInst(1);
        context.SetEnableOverlay(0);
    }});
    Draw(Noise(320, 240, 1));
    // The panel is asked for, but with the overlay switch off the plain picture must show.
    ASSERT_TRUE(ScreenShows(picture));
    session->Context().SetDimSettings(1, 50);
    ASSERT_TRUE(FollowsChanges(picture.Bounds(), [&] { return ScreenShows(Dimmed(picture, 50), {}, kDimTolerance); }));
    session->Context().SetDimSettings(0, 0);
    EXPECT_TRUE(FollowsChanges(picture.Bounds(), [&] { return ScreenShows(picture); }));
}

TEST_P(Overlays, ASessionSmallerThanThePanelShowsAPartOfIt) {
    Start({.width = 340, .height = 120, .configure = [](auto& context) { context.SetVisualInst(1); }});
    Fill(picture.Bounds(), kBackground);
    EXPECT_TRUE(Eventually([&] {
        const Image screen = sample::CaptureScreen(picture.Bounds());
        const auto text = std::ranges::count_if(screen.pixels, [](Pixel pixel) { return ColorOf(pixel).red > 0xD0; });
        // Text must be there, and fewer pixels may keep the plain background than belong to text,
        // so the panel has to cover nearly the whole session.
        return AssertionResult(text > 500 && std::ranges::count(screen.pixels, kBackground) < text);
    }));
}

TEST_P(Overlays, ThePanelLiesOverThePictureAndFollowsTheStatistics) {
    Start({.width = 480, .height = 260, .configure = [](auto& context) { context.SetVisualInst(1); }});
    // The panel's place at the upper right: columns 110 to 480, rows 0 to 186.
    const RECT panel = RectAt(480 - 370, 0, 370, 186);
    Draw(Noise(480, 260, 1));
    Fill(panel, kBackground);

    Image shown;
    // The changes stay below the panel, so that the picture behind it remains the plain colour
    // IsPanel expects.
    ASSERT_TRUE(FollowsChanges({0, panel.bottom, 480, 260}, [&] {
        return Eventually([&] {
            Image screen = sample::CaptureScreen(picture.Bounds());
            shown = screen.Crop(panel);
            // The panel's place is painted over in the capture as it is in the picture, so the
            // first comparison covers only what surrounds it.
            screen.Fill(panel, kBackground);
            const AssertionResult around = SameImage(screen, picture);
            return around ? IsPanel(shown) : around;
        });
    }));

    // The fifth line tells how much has been received; the first, the session's size, must not smear.
    session->host.statistics.bytesReceived = 777'777'777;
    // A tiny change far from the panel brings about the frame in which the new number can appear.
    Fill({0, 0, 2, 2}, 0);
    EXPECT_TRUE(Eventually([&] {
        const Image now = sample::CaptureScreen(panel);
        const RECT first = {0, 0, 370, 25};
        const RECT fifth = {0, 100, 370, 125};
        if (now.Crop(fifth) == shown.Crop(fifth))
            return AssertionFailure() << "the panel has not changed";
        return SameImage(now.Crop(first), shown.Crop(first));
    }));
    EXPECT_TRUE(SameImage(ReadBack(session->Primary()), picture));
}

TEST_P(Overlays, TheVisualizationOutlinesEachChangeForOneFrame) {
    Start({.companions = {sample::kVisualizationPlugIn}});
    Draw(Noise(320, 240, 1));

    // The change with a codec in its hint is expected in another colour than the two without. The
    // third overlaps both others, so a line left over from them would be noticed.
    const struct {
        RECT rect;
        _QWDrawHint hint;
        Pixel outline;
    } changes[] = {{RectAt(20, 30, 100, 60), {}, 0x00FF00},
                   {RectAt(151, 101, 77, 91), {CodecDefault, _QWDrawHint::kCodecApplies}, 0xFF0000},
                   {RectAt(100, 80, 90, 50), {}, 0x00FF00}};
    for (const auto& change : changes) {
        Fill(change.rect, kBackground, &change.hint);
        ASSERT_TRUE(Eventually([&] {
            return IsOutlined(sample::CaptureScreen(picture.Bounds()), picture, change.rect, change.outline);
        })) << change.rect;
    }
    ASSERT_TRUE(FollowsChanges({0, 200, 40, 240}, [&] { return ScreenShows(picture); }));
    EXPECT_TRUE(SameImage(ReadBack(session->Primary()), picture));
}

}  // namespace test

/*
 * Paints a pretend desktop whole in the constructor, then changes it a little with each
 * DrawNextFrame. Scrolling and dragging shift pixels that already lie on the screen surface and
 * paint what the shift uncovers. So scrolled_ must match the page rows in view, and chartWindow_
 * the place where the dragged window's pixels are. The page is typeset once on its own surface,
 * from which strips are copied.
 */
#include "sample/demo/Desktop.h"

#include <cmath>
#include <sstream>

#include "sample/demo/Artwork.h"

namespace demo {
namespace {

using sample::RectAt;
using tev::gfx::GfxSurface;

constexpr Pixel kWhite = 0xFFFFFF;
constexpr Pixel kPaper = 0xFCFBF8;
constexpr Pixel kInk = 0x2A2D3A;
constexpr Pixel kAccent = 0x5146C8;
constexpr Shade kActiveBar = {0x5146C8, 0xD8588E};
constexpr Shade kIdleBar = {0x262B4E, 0x4A5390};

constexpr int kTitleHeight = 32;
constexpr int kScrollBarWidth = 12;
constexpr int kShadowReach = 10;

constexpr RECT kTaskBar = {0, Desktop::kHeight - 40, Desktop::kWidth, Desktop::kHeight};
constexpr RECT kDocumentWindow = RectAt(36, 36, 452, 590);
// The title bar is added to the height, so that Inside leaves exactly 352 by 198 pixels for the
// video.
constexpr RECT kVideoWindow = RectAt(520, 36, 352, 198 + kTitleHeight);
constexpr RECT kPictureWindow = RectAt(904, 36, 340, 240 + kTitleHeight);
constexpr RECT kChartWindow = RectAt(530, 440, 340, 200);

constexpr RECT Inside(const RECT& window) {
    return {window.left, window.top + kTitleHeight, window.right, window.bottom};
}

// Comes to {36, 68, 476, 626}, a view of 440 by 558. A page of 900 rows can therefore scroll by
// 342, which takes 171 frames.
constexpr RECT kDocumentView = {kDocumentWindow.left, Inside(kDocumentWindow).top,
                                kDocumentWindow.right - kScrollBarWidth, kDocumentWindow.bottom};
constexpr SIZE kViewSize = {kDocumentView.right - kDocumentView.left, kDocumentView.bottom - kDocumentView.top};
constexpr int kPageHeight = 900;
constexpr int kScrollStep = 2;
// The drag goes 360 pixels right and, as every fourth frame stays level, 90 up. The chart window
// ends at {890, 350, 1230, 550}, shadow and all below the picture window, whose bottom is 308. A
// longer path must also cross nothing but wallpaper, because DrawShadow paints wallpaper around
// the window.
constexpr int kDragFrames = 120;
constexpr POINT kDragStep = {3, -1};

constexpr struct {
    const wchar_t* heading;
    const wchar_t* body;
} kDocument[] = {
    {L"A desktop from far away",
     L"Nothing in this window runs here. A server describes its screen as drawing commands, and Vistrel carries them "
     L"out: fills, copies, glyphs, gradients and video."},
    {L"Only what changed",
     L"Every command leaves a dirty rectangle behind. At the end of a frame just those parts reach the window, so a "
     L"blinking caret costs the same on any size of screen."},
    {L"Three renderers",
     L"Direct3D 11 keeps the picture on the graphics card. Direct3D 9 serves older machines, and GDI works anywhere. "
     L"When one cannot start, the next takes over."},
    {L"Scrolling without sending",
     L"This page lies on an off-screen surface. Each frame moves the visible part up by two pixels and copies in the "
     L"strip that has come into view."},
    {L"Video beside text",
     L"The lava lamp arrives as a stream of its own. A decoder turns each frame into pixels, while the text around it "
     L"stays perfectly sharp."},
    {L"Windows, monitors and zoom",
     L"A session can span several monitors, be scaled or scrolled to fit, or dissolve into seamless windows that "
     L"mingle with the local ones."},
    {L"Overlays",
     L"A panel shows live figures, outlines mark each change, and the whole picture dims while the connection is "
     L"away."},
};

// Never returns null, since Require throws first. The constructor relies on this when it
// dereferences the surfaces.
sample::Owned<GfxSurface> MakeSurface(tev::gfx::GfxRenderer& renderer, uint32_t id, uint32_t width, uint32_t height) {
    sample::Owned<GfxSurface> surface(renderer.CreateSurface(id, width, height));
    Require(surface != nullptr, "CreateSurface");
    return surface;
}

// Fills each line greedily and never splits a word. The space after a line's last word is not
// measured, so it may stick out beyond the width. An empty paragraph gives one empty line.
std::vector<std::wstring> BreakIntoLines(const wchar_t* paragraph, Font& font, int width) {
    std::vector<std::wstring> lines(1);
    std::wistringstream words(paragraph);
    for (std::wstring word; words >> word;) {
        if (font.Width(lines.back() + word) > width)
            lines.emplace_back();
        lines.back() += word + L' ';
    }
    return lines;
}

}  // namespace

// Members are made in the order of their declaration, so both surfaces exist before the canvases
// and the video that refer to them. They go in reverse, the decoder before the surface it was made
// for.
Desktop::Desktop(tev::gfx::GfxRenderer& renderer)
    : screenSurface_(MakeSurface(renderer, tev::gfx::kPrimarySurfaceId, kWidth, kHeight)),
      pageSurface_(MakeSurface(renderer, 1, kViewSize.cx, kPageHeight)),
      video_(renderer, *screenSurface_, Inside(kVideoWindow)),
      wallpaper_(Wallpaper(kWidth, kHeight)),
      chartWindow_(kChartWindow) {
    screen_.Picture(wallpaper_, 0, 0);
    DrawTaskBar();

    DrawWindow(kDocumentWindow, L"Read me", kIdleBar);
    // The page must be complete before its first 558 rows are copied into the view.
    TypesetPage();
    screen_.Copy(page_, {0, 0, kViewSize.cx, kViewSize.cy}, kDocumentView.left, kDocumentView.top);
    DrawScrollBar();

    DrawWindow(kPictureWindow, L"Julia set", kIdleBar);
    const RECT picture = Inside(kPictureWindow);
    screen_.Picture(Fractal(picture.right - picture.left, picture.bottom - picture.top), picture.left, picture.top);

    DrawWindow(kVideoWindow, L"Lava lamp", kIdleBar);
    video_.ShowNextFrame();

    DrawWindow(chartWindow_, L"Network", kActiveBar);
    DrawChart();
}

void Desktop::DrawNextFrame() {
    ScrollDocument();
    video_.ShowNextFrame();
    if (++frame_ <= kDragFrames)
        DragChart();
}

void Desktop::DrawTaskBar() {
    screen_.Box(kTaskBar, {0x1B1D36, 0x0E0F20, true}, {{kWidth - 58, L"09:41", body_, kWhite}});
    screen_.Box({0, kTaskBar.top, 104, kTaskBar.bottom}, kActiveBar, {{28, L"Vistrel", bold_, kWhite}});
    int left = 116;
    for (const std::wstring_view title : {L"Read me", L"Lava lamp", L"Julia set", L"Network"}) {
        const bool active = title == L"Network";
        screen_.Box(RectAt(left, kTaskBar.top + 5, 124, 28), {active ? 0x3C4274u : 0x252948u},
                    {{14, title, body_, 0xE4E6F4}});
        screen_.Box(RectAt(left, kTaskBar.top + 33, 124, 2), {active ? kActiveBar.to : kIdleBar.to});
        left += 132;
    }
}

// Paints the shadow and the title bar only. The caller has to fill the area that Inside gives,
// which still shows what was there before.
void Desktop::DrawWindow(const RECT& window, std::wstring_view title, const Shade& titleBar) {
    DrawShadow(window);
    const int width = window.right - window.left;
    screen_.Box(RectAt(window.left, window.top, width, kTitleHeight), titleBar,
                {{14, title, bold_, kWhite},
                 {width - 82, L"\u2013", body_, kWhite},
                 {width - 54, L"\u25A1", body_, kWhite},
                 {width - 27, L"\u00D7", heading_, kWhite}});
}

// Four strips of darkened wallpaper. They reach a little beyond the shadow, and so wipe out a dragged window's trail.
void Desktop::DrawShadow(const RECT& window) {
    RECT outer = window;
    // The margin is 13, the shadow's 10 and the 3 of the longer drag step. After a step right from
    // left edge 530 to 533, the strips start at 520, just where the old shadow began.
    InflateRect(&outer, kShadowReach + kDragStep.x, kShadowReach + kDragStep.x);
    for (const RECT strip : {RECT{outer.left, outer.top, outer.right, window.top},
                             RECT{outer.left, window.bottom, outer.right, outer.bottom},
                             RECT{outer.left, window.top, window.left, window.bottom},
                             RECT{window.right, window.top, outer.right, window.bottom}}) {
        Image image = wallpaper_.Crop(strip);
        for (LONG y = strip.top; y < strip.bottom; ++y) {
            for (LONG x = strip.left; x < strip.right; ++x) {
                // Clamping finds the window's nearest pixel, with right and bottom exclusive, so
                // corners come out round. Next to the window the distance is 1, the depth 0.9 and
                // the share of black 0.45 * 0.81, about 0.36. From 10 pixels on it is 0 and plain
                // wallpaper remains.
                const double distance = std::hypot(x - std::clamp(x, window.left, window.right - 1),
                                                   y - std::clamp(y, window.top, window.bottom - 1));
                const double depth = std::max(1 - distance / kShadowReach, 0.0);
                Pixel& pixel = image.At(x - strip.left, y - strip.top);
                pixel = Mix(pixel, 0, 0.45 * depth * depth);
            }
        }
        screen_.Picture(image, strip.left, strip.top);
    }
}

void Desktop::DrawChart() {
    const RECT area = Inside(chartWindow_);
    screen_.Box(area, {kPaper});
    screen_.Box({area.left, area.top + 6, area.right, area.top + 38}, {kPaper},
                {{18, L"4.2 Mbit/s", heading_, kInk}, {222, L"last 20 seconds", body_, 0x7A7E92}});
    const int floor = area.bottom - 16;
    for (int line = 0; line < 4; ++line)
        screen_.Box({area.left + 18, floor - 32 * line, area.right - 18, floor - 32 * line + 1}, {0xDDDCE6});
    for (int bar = 0; bar < 20; ++bar) {
        // The sines add or take away 29 at most, so a bar is between 13 and 107 pixels high. The
        // tallest possible one still ends below the line of text, which stops 130 pixels above the
        // floor... 114 to be exact.
        const int height = static_cast<int>(42 + 1.9 * bar + 20 * std::sin(0.7 * bar) + 9 * std::sin(1.9 * bar));
        screen_.Box(RectAt(area.left + 22 + 15 * bar, floor - height, 11, height), {kActiveBar.to, kAccent, true});
    }
}

void Desktop::TypesetPage() {
    constexpr int kMargin = 28;
    page_.Box({0, 0, kViewSize.cx, kPageHeight}, {kPaper});
    int top = 18;
    const auto addLine = [&](std::wstring_view text, Font& font, Pixel color, int height) {
        page_.Box(RectAt(0, top, kViewSize.cx, height), {kPaper}, {{kMargin, text, font, color}});
        top += height;
    };
    // Headings, the gaps between sections and the start at 18 use up 366 of the 900 rows, which
    // leaves room for 24 lines of body text.
    for (const auto& [heading, body] : kDocument) {
        addLine(heading, heading_, kAccent, 36);
        for (const std::wstring& line : BreakIntoLines(body, body_, kViewSize.cx - 2 * kMargin))
            addLine(line, body_, kInk, 22);
        top += 16;
    }
}

void Desktop::DrawScrollBar() {
    const RECT track = {kDocumentView.right, kDocumentView.top, kDocumentWindow.right, kDocumentView.bottom};
    screen_.Box(track, {0xECEAF0});
    // The thumb is to the track as the view is to the page: 558 * 558 / 900 - 6 makes it 339 high.
    // At the last scroll position, 342, it has moved down by 212 and ends 4 pixels above the
    // track's bottom.
    screen_.Box(RectAt(track.left + 3, track.top + 3 + scrolled_ * kViewSize.cy / kPageHeight, kScrollBarWidth - 6,
                       kViewSize.cy * kViewSize.cy / kPageHeight - 6),
                {0xA9A6C4});
}

// Moves all but the top two rows of the view up, then fills the two rows at the bottom. With
// scrolled_ at 0 these are page rows 558 and 559, so scrolled_ may only grow after the copy. Once
// it reaches 342 the page's end is in view and nothing more happens.
void Desktop::ScrollDocument() {
    if (scrolled_ + kScrollStep + kViewSize.cy > kPageHeight)
        return;
    RECT staying = kDocumentView;
    staying.top += kScrollStep;
    screen_.Move(staying, 0, -kScrollStep);
    screen_.Copy(page_, RectAt(0, scrolled_ + kViewSize.cy, kViewSize.cx, kScrollStep), kDocumentView.left,
                 kDocumentView.bottom - kScrollStep);
    scrolled_ += kScrollStep;
    DrawScrollBar();
}

void Desktop::DragChart() {
    const int dy = frame_ % 4 ? kDragStep.y : 0;
    // The move needs the old rectangle, the shadow the new one, so OffsetRect stands between them.
    // The chart travels along as pixels and is not drawn again.
    screen_.Move(chartWindow_, kDragStep.x, dy);
    OffsetRect(&chartWindow_, kDragStep.x, dy);
    DrawShadow(chartWindow_);
}

}  // namespace demo

// What the GDI renderer adds to the host's own drawing, and whether a frame's cost follows the change or the session.
#include <cmath>
#include <cstring>
#include <numeric>

#include "bench/Measure.h"
#include "sample/Screen.h"
#include "sample/Session.h"

namespace {

using namespace sample;

constexpr int kSide = 256;
constexpr int kChangeSide = 64;
constexpr int kScrollStep = 16;
constexpr int kCalls = 200;
constexpr double kCommandTarget = 1.15;
constexpr double kSessionSizeTarget = 1.5;

// The failure completes the sentence that main prints, so it is worded without a capital or a full
// stop.
void Require(bool met, const char* failure = "a command failed") {
    if (!met)
        throw std::runtime_error(failure);
}

// Spread over the whole surface.
RECT Place(const tev::gfx::GfxSurface& surface, int call, int side) {
    // Call 3 on a 1280x720 surface with a side of 256 gives 1191 % 1024 = 167 and 789 % 448 = 341.
    // The height is reduced by kScrollStep because a scroll reads that many rows below the square.
    return RectAt(call * 397 % (surface.GetWidth() - side), call * 263 % (surface.GetHeight() - side - kScrollStep),
                  side, side);
}

Image Ramp(int width, int height) {
    Image image(width, height);
    std::iota(image.pixels.begin(), image.pixels.end(), 0);
    return image;
}

// Reads the host's own bitmap rather than the surface, so it shows what arrived there by either
// road. The single copy relies on rows without padding.
Image HostPicture(Session& session) {
    const HostBitmap& bitmap = *session.host.graphics.Shadow()->bitmap;
    Image picture(bitmap.width, bitmap.height);
    std::memcpy(picture.pixels.data(), bitmap.bits, picture.pixels.size() * sizeof(Pixel));
    return picture;
}

// The two contenders make the same calls on the same pixels, and have to leave the same picture.
void CompareCommand(Session& session, const char* name, const auto& throughDll, const auto& direct) {
    tev::gfx::GfxSurface& surface = session.Primary();
    // The work keeps references to the call and the surface, so it must not outlive
    // CompareCommand. The index of a call is also its colour, from 0 to 199.
    const auto repeated = [&](const auto& call) -> bench::Work {
        return [&] {
            for (int i = 0; i < kCalls; ++i)
                Require(call(Place(surface, i, kSide), static_cast<Pixel>(i)));
        };
    };
    // Clearing the dirty rectangles is part of the DLL's cost; the direct calls record none on the
    // surface.
    const bench::Work subject = [&, calls = repeated(throughDll)] {
        calls();
        surface.ClearDirtyRects();
    };
    const bench::Work baseline = repeated(direct);

    const Image start = Ramp(surface.GetWidth(), surface.GetHeight());
    const auto pictureAfter = [&](const bench::Work& work) {
        Require(DrawImage(surface, start, 0, 0));
        work();
        return HostPicture(session);
    };
    const Image drawn = pictureAfter(subject);
    // Checked before the clock starts. Comparing with the start as well catches a command that
    // does nothing on either side.
    Require(drawn != start && drawn == pictureAfter(baseline), "the DLL and the host's table drew different pictures");

    const std::vector<double> seconds = bench::MedianSeconds({subject, baseline}, 201);
    bench::PrintRatio(name, seconds[0], seconds[1], kCommandTarget);
}

void CompareCommands() {
    Session session({.width = 1280, .height = 720});
    Require(session.Renderer().GetRendererType() == RendererType::Gdi, "the renderer is not GDI");
    tev::gfx::GfxSurface& surface = session.Primary();
    const TevGraphTable& graph = session.host.tables.graph;
    // The direct calls draw on this context, with the same squares and colours that the DLL gets.
    HGDC* dc = session.host.graphics.Screen();
    const Image image = Ramp(kSide, kSide);
    const _QWBitmapInfo info = image.Info();

    CompareCommand(
        session, "256x256 fills / the host's table",
        [&](const RECT& rect, Pixel color) { return DrawFill(surface, rect, color); },
        [&](const RECT& rect, Pixel color) {
            // A call of the table succeeds with 0, and the chain stops at the first failure. The
            // brush is deselected before it is deleted, so the context is not left with a brush
            // that is gone.
            HostBrush* brush = nullptr;
            return graph.GraphCreateSolidBrush(ColorOf(color), &brush) == 0 && graph.GraphSelectBrush(dc, brush) == 0 &&
                   graph.GraphSetRop2(dc, 1) == 0 && graph.GraphFillRect(dc, &rect) == 0 &&
                   graph.GraphSelectBrush(dc, nullptr) == 0 && graph.GraphDeleteBrush(&brush) == 0;
        });
    CompareCommand(
        session, "256x256 blits / the host's table",
        [&](const RECT& rect, Pixel) { return DrawImage(surface, image, rect.left, rect.top); },
        [&](const RECT& rect, Pixel) {
            return graph.GraphBlitDIB(dc, rect.left, rect.top, kSide, kSide, 0, 0, image.pixels.data(), &info,
                                      kSourceCopy) == 0;
        });
    CompareCommand(
        session, "256x256 scrolls / the host's table",
        [&](const RECT& rect, Pixel) {
            // Scrolls upward: the pixels come from kScrollStep rows below the square.
            const _QWPoint to = {rect.left, rect.top};
            const _QWPoint from = {rect.left, rect.top + kScrollStep};
            return surface.CmdSrcToSrcBitBlt(&to, &from, kSide, kSide, kSourceCopy, nullptr, nullptr);
        },
        [&](const RECT& rect, Pixel) {
            return graph.GraphBitBlt(dc, rect.left, rect.top, kSide, kSide, dc, rect.left, rect.top + kScrollStep,
                                     kSourceCopy, nullptr) == 0;
        });
}

bool ScreenComesToShow(const Image& picture) {
    // Tries 100 times with a tenth of a second between, about ten seconds in all, because the
    // screen may lag behind the drawing. A match returns at once, without the sleep.
    for (int attempt = 0; attempt < 100; ++attempt, Sleep(100)) {
        if (CaptureScreen(picture.Bounds()) == picture)
            return true;
    }
    return false;
}

// A window that the screen cuts short would be cheaper to draw in, so all of the session has to be seen there.
double SecondsOfSmallFrames(uint32_t width, uint32_t height) {
    Session session({.width = width, .height = height});
    tev::gfx::GfxSurface& surface = session.Primary();
    // EndFrame belongs to each drawing, so the time covers the flush as well as the fill.
    const auto draw = [&](const RECT& rect, Pixel color) {
        Require(DrawFill(surface, rect, color) && session.EndFrame() == RenderResult::Done);
    };
    // Paints the whole session before the clock starts, so that the timed frames carry the small
    // change alone.
    draw(RectAt(0, 0, width, height), 0x336699);

    // Keeps counting through all rounds. The places repeat every 200 frames, but with another
    // colour, so each fill really changes its pixels.
    Pixel color = 0;
    const auto frames = [&] {
        for (int i = 0; i < kCalls; ++i)
            draw(Place(surface, i, kChangeSide), ++color);
    };
    const double seconds = bench::MedianSeconds({frames}).front();
    Require(ScreenComesToShow(HostPicture(session)), "the screen does not show the whole session");
    return seconds;
}

// There is one session at a time, so the two sizes take turns and the best turn of each counts.
void CompareSessionSizes() {
    // Infinity, so that the first turn replaces it.
    double large = HUGE_VAL;
    double modest = HUGE_VAL;
    for (int turn = 0; turn < 3; ++turn) {
        large = std::min(large, SecondsOfSmallFrames(3840, 2160));
        modest = std::min(modest, SecondsOfSmallFrames(1280, 720));
    }
    // The larger session has nine times the pixels. A cost that followed the session would tend
    // towards 9, while the target allows 1.5.
    bench::PrintRatio("a 64x64 change, drawn and flushed: 3840x2160 / 1280x720", large, modest, kSessionSizeTarget);
}

}  // namespace

// Any failed Require ends here, and the exit code of 1 tells a void run from a finished one.
int main() try {
    std::printf("GDI renderer\n");
    CompareCommands();
    CompareSessionSizes();
} catch (const std::exception& error) {
    std::fprintf(stderr, "The benchmark is void: %s.\n", error.what());
    return 1;
}

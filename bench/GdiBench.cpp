// What the GDI renderer adds to the host's own drawing, and whether a frame's cost follows the change or the session.
#include "bench/Measure.h"
#include "sample/Session.h"

namespace {

using namespace sample;

constexpr int kSide = 256;
constexpr int kCalls = 200;

void Expect(bool done) {
    if (!done)
        throw std::runtime_error("a command of the benchmark failed");
}

// Spread over the surface, and the same for both contenders.
RECT Place(int call) {
    return RectAt(call * 37 % 1000, call * 53 % 400, kSide, kSide);
}

void CompareCommands() {
    Session session({.width = 1280, .height = 720});
    tev::gfx::GfxSurface& surface = session.Primary();
    const TevGraphTable& graph = session.host.tables.graph;
    HGDC* dc = session.host.graphics.Screen();
    const Image image(kSide, kSide, 0x336699);
    const _QWBitmapInfo info = image.Info();

    const auto compare = [&](const char* name, const auto& throughDll, const auto& direct) {
        const auto repeated = [&](const auto& call) {
            return [&] {
                for (int i = 0; i < kCalls; ++i)
                    Expect(call(Place(i), static_cast<Pixel>(i)));
                surface.ClearDirtyRects();
            };
        };
        bench::Compare(name, repeated(throughDll), repeated(direct), 1.15);
    };

    compare(
        "256x256 fills / the host's table",
        [&](const RECT& rect, Pixel color) { return DrawFill(surface, rect, color); },
        [&](const RECT& rect, Pixel color) {
            HostBrush* brush = nullptr;
            return graph.GraphCreateSolidBrush(ColorOf(color), &brush) == 0 && graph.GraphSelectBrush(dc, brush) == 0 &&
                   graph.GraphSetRop2(dc, 1) == 0 && graph.GraphFillRect(dc, &rect) == 0 &&
                   graph.GraphSelectBrush(dc, nullptr) == 0 && graph.GraphDeleteBrush(&brush) == 0;
        });
    compare(
        "256x256 blits / the host's table",
        [&](const RECT& rect, Pixel) { return DrawImage(surface, image, rect.left, rect.top); },
        [&](const RECT& rect, Pixel) {
            return graph.GraphBlitDIB(dc, rect.left, rect.top, kSide, kSide, 0, 0, image.pixels.data(), &info,
                                      kSourceCopy) == 0;
        });
    compare(
        "256x256 scrolls / the host's table",
        [&](const RECT& rect, Pixel) {
            const _QWPoint to = {rect.left, rect.top};
            const _QWPoint from = {rect.left, rect.top + 16};
            return surface.CmdSrcToSrcBitBlt(&to, &from, kSide, kSide, kSourceCopy, nullptr, nullptr);
        },
        [&](const RECT& rect, Pixel) {
            return graph.GraphBitBlt(dc, rect.left, rect.top, kSide, kSide, dc, rect.left, rect.top + 16, kSourceCopy,
                                     nullptr) == 0;
        });
}

double SecondsOfSmallFrames(uint32_t width, uint32_t height) {
    Session session({.width = width, .height = height});
    const auto frames = [&] {
        for (int i = 0; i < kCalls; ++i) {
            Expect(DrawFill(session.Primary(), RectAt(Place(i).left, Place(i).top, 64, 64), i));
            Expect(session.EndFrame() == RenderResult::Done);
        }
    };
    return bench::MedianSeconds({frames}, 9).front();
}

// There is one session at a time, so the two sizes take turns and the best turn of each counts.
void CompareSessionSizes() {
    double large = 1e9;
    double modest = 1e9;
    for (int turn = 0; turn < 3; ++turn) {
        large = std::min(large, SecondsOfSmallFrames(3840, 2160));
        modest = std::min(modest, SecondsOfSmallFrames(1280, 720));
    }
    bench::PrintRatio("a 64x64 change, drawn and flushed: 3840x2160 / 1280x720", large, modest, 1.5);
}

}  // namespace

int main() {
    std::printf("GDI renderer\n");
    CompareCommands();
    CompareSessionSizes();
}

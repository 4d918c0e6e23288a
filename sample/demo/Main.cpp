// A whole host, from loading Vistrel to unloading it. sample::Host has the tables and the window that it lends, and
// demo::Desktop plays the server whose commands a real host would take from the network.
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "sample/Session.h"
#include "sample/demo/Desktop.h"
#include "sample/demo/Options.h"
#include "sample/demo/Screenshot.h"
#include "standins/platform/Platform.h"

namespace demo {
namespace {

using namespace tev::gfx;
using sample::Host;
using sample::Owned;
using sample::VistrelLibrary;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kProtocolProfile = 2;
constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 60);

// Vistrel holds the host's tables for as long as this lives. Every renderer must be gone before it goes.
class LentTables {
public:
    LentTables(const VistrelLibrary& vistrel, Host& host) : vistrel_(vistrel) {
        vistrel.GfxLoadTable(host.Loader(), host.Engine());
    }
    ~LentTables() { vistrel_.GfxUnloadTable(); }

private:
    const VistrelLibrary& vistrel_;
};

// The context is optional: without one the record's fields and the registry decide. The renderer keeps a copy of it.
Owned<GfxRenderer> StartRenderer(const VistrelLibrary& vistrel, Host& host, RendererType wanted, bool overlays) {
    const Owned<VistrelContext> context(static_cast<VistrelContext*>(vistrel.CreateGfxContext()));
    Require(context != nullptr, "CreateGfxContext");
    context->SetWindow(host.MainWindow());
    context->SetSessionLayout(host.layout);
    context->SetQwProfile(kProtocolProfile);
    context->SetStatisticsSource(host.Statistics());
    context->SetVisualInst(overlays);
    context->SetEnableVisualization(overlays);
    sample::AskForRenderer(*context, wanted);

    const GfxContextHolder holder = {context.get()};
    const GfxInitRendererParams params = {.mainWindow = host.MainWindow(),
                                          .sessionWidth = host.layout.width,
                                          .sessionHeight = host.layout.height,
                                          .qwProfile = kProtocolProfile,
                                          .gcColorMode = ColorspaceRgb32,
                                          .enableHwAcceleration = 1,
                                          .hostContext = &holder};
    Owned<GfxRenderer> renderer(vistrel.GfxInitRenderer(&params));
    Require(renderer != nullptr, "GfxInitRenderer");
    return renderer;
}

// A frame is any number of commands, then a flush, then forgetting what was dirty. Repaints are answered in between.
// A flush that gives DeviceRemoved would be the moment to release the renderer and start another.
void EndFrame(GfxRenderer& renderer, Host& host, const Desktop& desktop) {
    const auto surfaces = desktop.Surfaces();
    Require(renderer.Flush(false, nullptr, surfaces.front()) == RenderResult::Done, "Flush");
    for (GfxSurface* surface : surfaces)
        surface->ClearDirtyRects();
    host.AnswerRepaintRequests(renderer, surfaces);
    ++host.statistics.frames;
}

// Plays no faster than the eye can follow. Returns the frames per second that drawing and presenting would allow.
uint32_t Play(GfxRenderer& renderer, Host& host, Desktop& desktop, int frames) {
    std::chrono::duration<double> busy{};
    uint32_t& frameRate = renderer.GetStatistics()->frameRate;  // shown by the panel
    for (int frame = 1; frame <= frames; ++frame) {
        const Clock::time_point start = Clock::now();
        desktop.DrawNextFrame();
        EndFrame(renderer, host, desktop);
        busy += Clock::now() - start;
        frameRate = static_cast<uint32_t>(frame / busy.count() + 0.5);
        std::this_thread::sleep_until(start + kFrameInterval);
    }
    return frameRate;
}

// Here and below the desktop's surfaces and its decoder are released before the renderer that made them.
void ShowDesktop(const VistrelLibrary& vistrel, Host& host, const Options& options) {
    const Owned<GfxRenderer> renderer = StartRenderer(vistrel, host, options.renderer, false);
    std::printf("renderer: %s\n", GetRendererTypeName(renderer->GetRendererType()));
    Desktop desktop(*renderer);
    EndFrame(*renderer, host, desktop);
    SaveScreenshot(host.MainWindow(), options.out / "1-start.png");

    std::printf("frame rate: %u per second\n", Play(*renderer, host, desktop, 120));
    SaveScreenshot(host.MainWindow(), options.out / "2-desktop.png");

    renderer->GetGfxContext()->SetDimSettings(1, 40);
    host.Repaint(*renderer, {0, 0, Desktop::kWidth, Desktop::kHeight}, desktop.Surfaces().front());
    SaveScreenshot(host.MainWindow(), options.out / "3-dimmed.png");
}

// The panel and the visualization are chosen when a renderer starts.
void ShowOverlays(const VistrelLibrary& vistrel, Host& host, const Options& options) {
    host.statistics = {.bytesReceived = 48'300'000,
                       .bytesPerSecond = 525'000,
                       .decoderLabel = "video",
                       .softwareDecoders = 1,
                       .transport = 1};
    const Owned<GfxRenderer> renderer = StartRenderer(vistrel, host, options.renderer, true);
    Desktop desktop(*renderer);
    Play(*renderer, host, desktop, 45);
    SaveScreenshot(host.MainWindow(), options.out / "4-overlays.png");
}

void Run(const Options& options) {
    // Wine lacks parts of Direct3D. A host on Windows has no use for these two lines.
    std::optional<standins::Platform> platform;
    if (options.renderer != RendererType::Gdi && GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        platform.emplace();

    Host host({.width = Desktop::kWidth, .height = Desktop::kHeight});
    const VistrelLibrary vistrel({sample::kDecoderLibrary, sample::kVisualizationPlugIn});
    const LentTables tables(vistrel, host);
    ShowDesktop(vistrel, host, options);
    ShowOverlays(vistrel, host, options);
}

}  // namespace
}  // namespace demo

int wmain(int count, wchar_t** arguments) {
    try {
        demo::Run(demo::ParseOptions({arguments + 1, arguments + count}));
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

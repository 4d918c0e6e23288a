#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sample/Host.h"
#include "sample/Image.h"
#include "sample/VistrelLibrary.h"

namespace sample {

using tev::gfx::RendererType;

struct SessionOptions {
    // Asked for through the settings of a host context. A plain GDI session without `configure` needs none, and starts
    // from the record and the engine's monitors alone.
    RendererType renderer = RendererType::Gdi;
    uint32_t width = 320;
    uint32_t height = 240;
    std::vector<MonitorRects> monitors;
    uint32_t profile = 2;
    _Colorspace colorMode = ColorspaceRgb32;
    _Colorspace shadowFormat = ColorspaceRgb32;
    bool textTracking = false;
    std::vector<std::string> companions;
    // Three hooks: before GfxLoadTable, and the last word on the context and on the record of each GfxInitRenderer.
    std::function<void(Host&)> prepareHost;
    std::function<void(tev::gfx::VistrelContext&)> configure;
    std::function<void(GfxInitRendererParams&)> adjustParams;
};

// Sets what makes the factory try this type first.
void AskForRenderer(tev::gfx::VistrelContext& context, RendererType type);

// The DLL gave null for a context, a renderer or a surface.
struct Refusal : std::runtime_error {
    using runtime_error::runtime_error;
};

// A host, the loaded DLL, a renderer and its surfaces, taken down in the right order. Failures to start are thrown.
class Session {
public:
    explicit Session(const SessionOptions& options = {});
    ~Session();

    // The constructor starts the renderer with its primary surface, and the destructor stops it.
    void StartRenderer();
    void StopRenderer();

    tev::gfx::GfxRenderer& Renderer() { return *renderer_; }
    // The renderer's own copy of the settings.
    tev::gfx::VistrelContext& Context() { return static_cast<tev::gfx::VistrelContext&>(*renderer_->GetGfxContext()); }
    tev::gfx::GfxSurface& Primary() { return *surfaces_.front(); }
    tev::gfx::GfxSurface& CreateSurface(uint32_t id, uint32_t width, uint32_t height);
    void DestroySurface(tev::gfx::GfxSurface& surface);

    // Presents what was drawn, and clears the dirty rectangles.
    RenderResult EndFrame();
    size_t AnswerRepaints() { return host.AnswerRepaintRequests(*renderer_, surfaces_); }
    RenderResult Repaint(const RECT& area) { return host.Repaint(*renderer_, area, &Primary()); }

    // The modes. Each sizes, shows or hides the main window as a host would, then tells Vistrel, and repaints nothing.
    // They may be set while the renderer is stopped.
    void Scale(SIZE window);
    void Scroll(SIZE view, POINT offset);
    void ShowUnscaled();
    void SetSeamless(bool on);

    Host host;
    VistrelLibrary library;

protected:
    // Stops the renderer and takes the tables back. May be repeated.
    void Close();

private:
    Owned<tev::gfx::VistrelContext> MakeContext();
    void SetView(SIZE window, const GfxGraphParams& params);

    SessionOptions options_;
    Owned<tev::gfx::GfxRenderer> renderer_;
    std::vector<tev::gfx::GfxSurface*> surfaces_;  // owned; the primary first
};

// CmdBitBlt of a whole image. A hint makes the change known to the visualization.
bool DrawImage(tev::gfx::GfxSurface& surface, const Image& image, int x, int y, const _QWDrawHint* hint = nullptr);
bool DrawFill(tev::gfx::GfxSurface& surface, const RECT& rect, Pixel color, const _QWDrawHint* hint = nullptr);

constexpr uint8_t kSourceCopy = 0xCC;

}  // namespace sample

/*
 * Brings up a renderer on a host, and passes drawing, frames and view modes on to it. The
 * constructor loads the tables, and StartRenderer then makes the context, the renderer and the
 * primary surface; Close undoes this in reverse. A null context, renderer or surface turns into a
 * Refusal. The mode methods fill in a parameter record, and SetView resizes the main window before
 * handing that record to the library.
 */
#include "sample/Session.h"

namespace sample {

using namespace tev::gfx;

// All four switches are set each time, so nothing remains of an earlier choice. D3D9 gives true,
// false, false, false; D3D11 gives true, true, true, false; GdiHybrid turns on the second alone.
void AskForRenderer(VistrelContext& context, RendererType type) {
    using enum RendererType;
    context.SetHwRendering(type != Gdi && type != GdiHybrid);
    context.SetUseD3DHybrid(type != Gdi && type != D3D9);
    context.SetUseD3D11(type == D3D11 || type == D3D11Hybrid);
    context.SetUseD3D11Hybrid(type == D3D11Hybrid);
}

Session::Session(const SessionOptions& options)
    : host({options.width, options.height, options.monitors, options.shadowFormat}),
      library(options.companions),
      options_(options) {
    if (options.prepareHost)
        options.prepareHost(host);
    library.GfxLoadTable(host.Loader(), host.Engine());
    // A constructor that throws gets no destructor call, so the tables must be taken back here,
    // while host and library still exist.
    try {
        StartRenderer();
    } catch (...) {
        Close();
        throw;
    }
}

Session::~Session() {
    Close();
}

// The renderer and its surfaces must go before the tables. A second call finds no surfaces and a
// null renderer_, and so merely unloads the tables again.
void Session::Close() {
    StopRenderer();
    library.GfxUnloadTable();
}

Owned<VistrelContext> Session::MakeContext() {
    Owned<VistrelContext> context(static_cast<VistrelContext*>(library.CreateGfxContext()));
    if (!context)
        throw Refusal("CreateGfxContext gave no context");
    context->SetWindow(host.MainWindow());
    context->SetSessionLayout(host.layout);
    context->SetColorMode(options_.colorMode);
    context->SetStatisticsSource(host.Statistics());
    AskForRenderer(*context, options_.renderer);
    context->SetQwProfile(options_.profile);
    // The hook runs after the options are applied, so it can override them.
    if (options_.configure)
        options_.configure(*context);
    return context;
}

void Session::StartRenderer() {
    const bool plain = options_.renderer == RendererType::Gdi && !options_.configure;
    const Owned<VistrelContext> context = plain ? nullptr : MakeContext();
    // The holder and the context live on this stack frame, and are gone once StartRenderer
    // returns.
    const GfxContextHolder holder = {context.get()};
    GfxInitRendererParams params = {.mainWindow = host.MainWindow(),
                                    .sessionWidth = host.layout.width,
                                    .sessionHeight = host.layout.height,
                                    .textTracking = options_.textTracking,
                                    .qwProfile = options_.profile,
                                    .gcColorMode = options_.colorMode,
                                    .enableHwAcceleration = options_.renderer != RendererType::Gdi,
                                    .hostContext = plain ? nullptr : &holder};
    if (options_.adjustParams)
        options_.adjustParams(params);
    renderer_.reset(library.GfxInitRenderer(&params));
    if (!renderer_)
        throw Refusal("GfxInitRenderer gave no renderer");
    CreateSurface(kPrimarySurfaceId, host.layout.width, host.layout.height);
}

void Session::StopRenderer() {
    // Going from the back destroys the primary surface last. DestroySurface shortens the vector,
    // which ends the loop.
    while (!surfaces_.empty())
        DestroySurface(*surfaces_.back());
    renderer_.reset();
}

GfxSurface& Session::CreateSurface(uint32_t id, uint32_t width, uint32_t height) {
    GfxSurface* surface = renderer_->CreateSurface(id, width, height);
    if (!surface)
        throw Refusal("CreateSurface gave no surface " + std::to_string(id));
    // Primary() returns the front element, so the primary surface goes there whenever it is
    // created; the others follow in order of creation.
    surfaces_.insert(id == kPrimarySurfaceId ? surfaces_.begin() : surfaces_.end(), surface);
    return *surface;
}

void Session::DestroySurface(GfxSurface& surface) {
    // The pointer leaves the list first, so that EndFrame and StopRenderer cannot meet a released
    // surface.
    std::erase(surfaces_, &surface);
    renderer_->DestroySurface(&surface);
    surface.Release();
}

RenderResult Session::EndFrame() {
    const RenderResult result = renderer_->Flush(false, nullptr, &Primary());
    // The dirty rectangles of every surface are cleared, not just the primary's, and only after
    // Flush has had them.
    for (GfxSurface* surface : surfaces_)
        surface->ClearDirtyRects();
    ++host.statistics.frames;
    return result;
}

// While the renderer is stopped, renderer_.get() passes null.
void Session::SetView(SIZE window, const GfxGraphParams& params) {
    host.windows.Move(host.MainWindow(), {0, 0, window.cx, window.cy});
    library.GfxSetGraphParam(renderer_.get(), &params);
}

void Session::Scale(SIZE window) {
    // The host's record changes before the window does, so nothing that the move sets off finds
    // the old size.
    host.answers.windowSize = window;
    SetView(window, {.flags = GfxGraphParams::kApplyMainWindowSize,
                     .mainWindowWidth = static_cast<uint32_t>(window.cx),
                     .mainWindowHeight = static_cast<uint32_t>(window.cy),
                     .scaling = 1});
}

void Session::Scroll(SIZE view, POINT offset) {
    host.answers.viewSize = view;
    SetView(view, {.flags = GfxGraphParams::kApplyViewOffset | GfxGraphParams::kApplyViewSize,
                   .viewOffset = {offset.x, offset.y},
                   .viewWidth = static_cast<uint32_t>(view.cx),
                   .viewHeight = static_cast<uint32_t>(view.cy),
                   .scrolling = 1});
}

// Undoes Scale by sending the unscaled size with the scaling field left out.
void Session::ShowUnscaled() {
    const SIZE window = host.UnscaledSize();
    SetView(window, {.flags = GfxGraphParams::kApplyMainWindowSize,
                     .mainWindowWidth = static_cast<uint32_t>(window.cx),
                     .mainWindowHeight = static_cast<uint32_t>(window.cy)});
}

// The main window is hidden while seamless mode is on. The library gets the address of the list's
// head before the mode changes, so windows opened later show up without registering again.
void Session::SetSeamless(bool on) {
    host.windows.Show(host.MainWindow(), !on);
    library.GfxRegisterSeamless(renderer_.get(), host.seamless.Head());
    library.GfxSetSeamlessMode(renderer_.get(), on);
}

bool DrawImage(GfxSurface& surface, const Image& image, int x, int y, const _QWDrawHint* hint) {
    const _QWBitmapInfo info = image.Info();
    // The flags are 0 because the source is a bitmap in memory, with neither a source surface nor
    // a source rectangle.
    return surface.CmdBitBlt(nullptr, nullptr, {x, y}, 0, nullptr, &info, image.pixels.data(), image.Pitch(),
                             kSourceCopy, nullptr, hint);
}

bool DrawFill(GfxSurface& surface, const RECT& rect, Pixel color, const _QWDrawHint* hint) {
    const _QWColor fill = ColorOf(color);
    return surface.CmdSolidFill(&rect, &fill, 0, hint);
}

}  // namespace sample

#include "entry/GfxSessionState.h"

#include <utility>

#include "core/IWindows.h"
#include "core/RectReports.h"
#include "core/host/Host.h"
#include "entry/SessionMonitors.h"
#include "present/windows/Windows.h"
#include "video/ColorConvert.h"

namespace tev::gfx {
namespace {

constexpr char kLoadName[] = "GfxLoadTable";
constexpr char kInitName[] = "GfxInitRenderer";
constexpr char kModeName[] = "OnVornModeChange";

template <class Table>
void Borrow(const TevTableLoader& loader, const char* name, const char* label, Table*& table) {
    void* lent = nullptr;
    if (loader.LoadTable(name, 0, &lent) == 0)
        table = static_cast<Table*>(lent);
    else
        LogInfo("%s :: %sRunTimeInit failed.", kLoadName, label);
}

std::unique_ptr<GfxRenderContext> MakeContextFromRecord(const GfxInitRendererParams& params) {
    const SessionLayout layout = GetTebSessionMonitors(GetEngHandle(), params.sessionWidth, params.sessionHeight);
    auto context = std::make_unique<GfxRenderContext>();
    context->SetWindow(params.mainWindow);
    context->SetQwProfile(static_cast<int32_t>(params.qwProfile));
    context->SetColorMode(params.gcColorMode);
    context->AdoptLayout(layout);
    context->SetSessionRecording(params.isSessionRecording);
    if (params.useWarp)
        context->SetUseWarp(params.useWarp);
    if (params.enableHwAcceleration && !params.isSessionRecording)
        return context;

    if (!params.enableHwAcceleration)
        LogInfo("%s :: hw acceleration is disabled by virtual channel.", kInitName);
    else
        LogInfo("%s :: hw acceleration is disabled for session recording.", kInitName);
    context->SetHwRendering(false);
    context->SetHwDecoding(false);
    context->SetUseD3DHybrid(false);
    return context;
}

// Null for a host's context that this DLL did not make.
std::unique_ptr<GfxRenderContext> MakeWorkingContext(const GfxInitRendererParams& params) {
    if (!params.hostContext || !params.hostContext->context)
        return MakeContextFromRecord(params);
    const GfxRenderContext* given = GfxRenderContext::FromHost(params.hostContext->context);
    return given ? std::make_unique<GfxRenderContext>(*given) : nullptr;
}

// A layout whose render windows could not have their sizes gives way to one monitor that shows the whole session, as
// when the engine's monitors do not cover it; a session that no window can show is refused.
bool AdoptLayoutForWindows(GfxRenderContext& context) {
    if (FitsWindows(context.Layout()))
        return true;
    LogError("%s :: the %zu monitors of the layout cannot have windows. Single monitor is considered.", kInitName,
             context.Layout().monitors.size());
    context.AdoptLayout(WholeSessionLayout(context.Layout()));
    return FitsLogged(kInitName, {context.GetSessionWidth(), context.GetSessionHeight()}, kLargestWindow);
}

GfxSessionState g_sessionState;

}  // namespace

GfxSessionState& GlobalSessionState() {
    return g_sessionState;
}

void ResetGlobalSessionState() {
    g_sessionState.Reset();
}

void SetVornModeLocked(Renderer* renderer, VornMode mode) {
    const std::lock_guard lock(g_sessionState.globalSessionLock_);
    Renderer::SetVornMode(renderer, mode);
}

void GfxSessionState::Reset() {
    DropWindows();
    g_host = {};
    g_virtualChannel = 0;
    layout_ = {};
    mode_ = {};
    sessionRecording_ = false;
    RequestWindowsReinit(1);
}

void GfxSessionState::LoadTables(const TevTableLoader& loader, TebEngHandle engine) {
    if (loader_)
        return;
    ColorConvertInit();
    Reset();
    Renderer::ResetModuleState();
    Borrow(loader, "TEVLOG", "Log", g_host.log);
    Borrow(loader, "TEVMEMINI", "MemIni", g_host.memIni);
    Borrow(loader, "TEVGRAPH", "Graph", g_host.graph);
    Borrow(loader, "TEVVORN", "VORN", g_host.vorn);
    Borrow(loader, "TEVENG", "Eng", g_host.eng);
    if (!g_host.graph || !g_host.vorn) {
        LogError("%s :: VORN or GRAPH table is not loaded.", kLoadName);
        // The host gets back what it lent, and nothing keeps a pointer to it.
        GiveBackTables(loader);
        g_host = {};
        return;
    }
    g_host.engine = engine;
    loader_ = &loader;
}

void GfxSessionState::UnloadTables() {
    const TevTableLoader* loader = std::exchange(loader_, nullptr);
    if (!loader)
        return;
    DropWindows();
    GiveBackTables(*loader);
}

// In the order of loading; one that was not delivered goes back as null.
void GfxSessionState::GiveBackTables(const TevTableLoader& loader) {
    for (void* table : std::initializer_list<void*>{g_host.log, g_host.memIni, g_host.graph, g_host.vorn, g_host.eng})
        loader.UnloadTable(table);
}

unique_gfx<Renderer> GfxSessionState::InitRenderer(const GfxInitRendererParams& params) {
    LogInfo(
        "%s:[%d,%d], VC %d, QwProfile %d, TextTracking %d, gcColorMode %d, EnableHwAcceleration %d,         "
        "IsSessionRecording %d transport %d.",
        kInitName, params.sessionWidth, params.sessionHeight, params.virtualChannel, params.qwProfile,
        params.textTracking, params.gcColorMode, params.enableHwAcceleration, params.isSessionRecording,
        params.transport);
    const std::lock_guard lock(globalSessionLock_);
    if (!loader_) {
        LogError("%s :: Error (Table not loaded).", kInitName);
        return nullptr;
    }
    const std::unique_ptr<GfxRenderContext> context = MakeWorkingContext(params);
    if (!context) {
        LogError("%s :: the context is not one from CreateGfxContext.", kInitName);
        return nullptr;
    }
    if (context->IsLayoutLost()) {
        LogError("%s :: the context could not keep its session layout.", kInitName);
        return nullptr;
    }
    if (!AdoptLayoutForWindows(*context))
        return nullptr;
    // Before the windows are made: their first repaint requests already carry it. Only a renderer keeps it.
    bool made = false;
    const ScopeExit keepChannelOnFailure([&, previous = g_virtualChannel.exchange(params.virtualChannel)] {
        if (!made)
            g_virtualChannel = previous;
    });
    if (!UpdateWindowsForLayout(*context, params)) {
        LogError("%s :: InitializeIWindows failed.", kInitName);
        return nullptr;
    }
    context->SetTextTracking(params.textTracking && params.qwProfile == 3);
    context->SetIWindows(windows_.get());

    unique_gfx<Renderer> renderer = Renderer::CreateRenderer(*context);
    made = renderer != nullptr;
    if (made)
        sessionRecording_ = params.isSessionRecording;
    else
        LogError("%s: Failed to create renderer", kInitName);
    return renderer;
}

// Under the working context's window, which is the host context's where there is one: the one that the renderer
// presents into and that every later rebuild uses.
bool GfxSessionState::UpdateWindowsForLayout(const GfxRenderContext& context, const GfxInitRendererParams& params) {
    const SessionLayout& layout = context.Layout();
    // The request is cleared first, so that one made meanwhile by another thread is kept.
    if (!g_windowsReinitRequested.exchange(0) && layout == layout_)
        return true;
    bool built = false;
    const ScopeExit retryNextTime([&] {
        if (!built)
            RequestWindowsReinit(1);
    });
    layout_ = CopySessionLayout(layout);
    const size_t monitors = layout_.monitors.size();
    built = InitializeIWindows(context.GetWindow(), monitors == 1 || (monitors > 1 && mode_.UsesSingleWindow()),
                               params.isSessionRecording);
    return built;
}

bool GfxSessionState::InitializeIWindows(HWND mainWindow, bool singleWindow, bool useParent) {
    constexpr char kName[] = "InitializeIWindows";
    if (!mainWindow)
        return false;
    DropWindows();
    windows_ = Guarded(kName, std::shared_ptr<Windows>(), [] { return std::make_shared<Windows>(); });
    if (!windows_)
        return Refuse("%s :: IWindows allocation failed.", kName);
    return windows_->Init(mainWindow, layout_, singleWindow, useParent) ||
           Refuse("%s :: IWindows::Init failed.", kName);
}

// A render target may still hold the set, but its thread must not go on calling the host.
void GfxSessionState::DropWindows() {
    if (const std::shared_ptr<IWindows> windows = std::exchange(windows_, nullptr))
        windows->Terminate();
}

void GfxSessionState::SetGraphParam(Renderer* renderer, const GfxGraphParams& params) {
    const std::lock_guard lock(globalSessionLock_);
    ChangeMode(renderer,
               {.seamless = mode_.seamless, .scrolling = params.scrolling != 0, .scaling = params.scaling != 0});
    if (params.flags & GfxGraphParams::kApplyViewOffset)
        Renderer::ApplyViewOffset(renderer, params.viewOffset);
    if (params.flags & GfxGraphParams::kApplyViewSize)
        Renderer::ApplyViewSize(renderer, {params.viewWidth, params.viewHeight});
    if (params.flags & GfxGraphParams::kApplyMainWindowSize) {
        RequestWindowsReinit(1);
        Renderer::ApplyMainWindowSize(renderer, {params.mainWindowWidth, params.mainWindowHeight});
    }
}

void GfxSessionState::SetSeamlessMode(Renderer* renderer, bool on) {
    const std::lock_guard lock(globalSessionLock_);
    ChangeMode(renderer, {.seamless = on, .scrolling = mode_.scrolling, .scaling = mode_.scaling});
}

void GfxSessionState::RegisterSeamless(Renderer* renderer, VornWindowInfo* const* listHead) {
    const std::lock_guard lock(globalSessionLock_);
    Renderer::VornRegisterSeamless(renderer, listHead);
}

void GfxSessionState::ChangeMode(Renderer* renderer, VornMode mode) {
    if (std::exchange(mode_, mode) != mode)
        OnVornModeChange(renderer);
}

void GfxSessionState::OnVornModeChange(Renderer* renderer) {
    const bool needsOtherWindows = layout_.monitors.size() > 1 && !mode_.seamless;
    const bool rebuilt = needsOtherWindows && RebuildWindowsForMode(renderer);
    if (needsOtherWindows && !rebuilt)
        RequestWindowsReinit(1);
    Renderer::SetVornMode(renderer, mode_);  // under the session lock, which every caller holds
    // After the mode, which decides how many windows a present accepts.
    if (rebuilt)
        FlushWindows(*renderer);
    LogInfo("%s :: VORN_MODE_CHANGE: new mode is %d. scaling = %d, scrolling = %d, seamless = %d", kModeName,
            mode_.Bits(), mode_.scaling, mode_.scrolling, mode_.seamless);
}

bool GfxSessionState::RebuildWindowsForMode(Renderer* renderer) {
    if (!renderer || !loader_)
        return Refuse("%s :: wrong renderer object.", kModeName);
    const GfxRenderContext* context = GfxRenderContext::FromHost(renderer->GetGfxContext());
    if (!context)
        return Refuse("%s :: Renderer::GetGfxContext failed.", kModeName);
    renderer->SetIWindows(nullptr);
    if (!InitializeIWindows(context->GetWindow(), mode_.UsesSingleWindow(), sessionRecording_))
        return Refuse("%s :: InitializeIWindows failed.", kModeName);
    renderer->SetIWindows(windows_.get());
    return true;
}

// Each new window's part of the session, in the session's coordinates, which the renderer meets with the windows'
// own: the engine's window and session coordinates need not be those, nor start where the windows' do.
void GfxSessionState::FlushWindows(Renderer& renderer) const {
    for (size_t index = 0; const std::shared_ptr<IWindow> window = windows_->GetWindowConst(index); ++index) {
        const RECT part = window->GetSessionRect();
        const HostPtr<HostRegion> region = CreateHostRegion(part);
        const UpdateRegionHolder update = {region.get()};
        if (region && renderer.Flush(true, &update, nullptr) != RenderResult::Done)
            TRACE_ERROR("new window not flushed", part);
    }
}

}  // namespace tev::gfx

#include "renderer/Renderer.h"

#include <algorithm>
#include <utility>

#include "core/RectReports.h"
#include "core/config/Configuration.h"
#include "core/host/Host.h"
#include "renderer/DrawRules.h"
#include "renderer/Surface.h"
#include "video/FfmpegSwDecoder.h"

namespace tev::gfx {
namespace {

// Under the session lock.
PixelSize g_appliedViewSize;

bool IsBound(const GfxSurface& surface) {
    return surface.GetSurfaceId() != kPrimarySurfaceId && surface.GetTargetHandle();
}

PixelSize Larger(PixelSize a, PixelSize b) {
    return {std::max(a.width, b.width), std::max(a.height, b.height)};
}

PixelSize Smaller(PixelSize a, PixelSize b) {
    return {std::min(a.width, b.width), std::min(a.height, b.height)};
}

PixelSize LargestMonitorSize(const SessionLayout& layout) {
    PixelSize largest;
    for (const MonitorRects& monitor : layout.monitors)
        largest = Larger(largest, SizeOf(monitor.session));
    return largest;
}

std::optional<PixelSize> AskHostForSize(int32_t (*entry)(uint32_t* width, uint32_t* height)) {
    PixelSize size;
    return entry(&size.width, &size.height) == 0 ? std::optional(size) : std::nullopt;
}

std::optional<PixelSize> RefreshWindowSize() {
    return AskHostForSize(Vorn().VORNGetWindowSize);
}

std::optional<PixelSize> RefreshViewSize() {
    return AskHostForSize(Vorn().VORNGetViewSize);
}

}  // namespace

// Scrolling and scaling keep their sizes alike, under other names.
struct Renderer::SizedMode {
    bool VornMode::* active;
    PixelSize Renderer::* size;
    std::optional<PixelSize> (*askHost)();
    const char* updateName;
    FormatFor<const char*, uint32_t, uint32_t> hostSizeChanged;
    const char* setName;
    FormatFor<const char*, uint32_t, uint32_t> notActive;
    FormatFor<const char*, uint32_t, uint32_t> failed;
};

const Renderer::SizedMode Renderer::kScrolling = {&VornMode::scrolling,
                                                  &Renderer::viewSize_,
                                                  RefreshViewSize,
                                                  "tev::gfx::Renderer::UpdateViewSize",
                                                  "%s :: In Scrolling mode viewWidth = %d, viewHeight = %d. \n",
                                                  "tev::gfx::Renderer::SetViewSize",
                                                  "%s: not in scrolling mode. xViewWidth = %d, yViewHeight = %d.",
                                                  "%s: CreateScrollingResources failed. %d,%d."};

const Renderer::SizedMode Renderer::kScaling = {&VornMode::scaling,
                                                &Renderer::mainWindowSize_,
                                                RefreshWindowSize,
                                                "tev::gfx::Renderer::UpdateWindowSize",
                                                "%s :: In Scaling mode xWinWidth = %d, yWinHeight = %d. \n",
                                                "tev::gfx::Renderer::SetMainWindowSize",
                                                "%s: not in scaling mode. xMainWidth = %d, yMainHeight = %d.",
                                                "%s: CreateScalingResources failed. %d,%d."};

Renderer::~Renderer() {
    Renderer::Uninitialize();
}

bool Renderer::Initialize(GfxContext* context) {
    constexpr char kName[] = "tev::gfx::Renderer::Initialize";
    return Locked(kName, false, [&] {
        // Another start would replace what the surfaces hold, and start again what the teardown stops once.
        if (presentDevice_)
            return Refuse("%s :: the renderer is already initialized; it stays as it is.", kName);
        const GfxRenderContext* given = GfxRenderContext::FromHost(context);
        if (!given)
            return false;
        context_ = std::make_shared<GfxRenderContext>(*given);
        colorMode_ = context_->GetColorMode();
        LogInfo(
            "%s: WindowSize [%d, %d], SessionSize [%d,%d], hwRendering = %d, hwDecoding = %d, QwProfile = %d, "
            "TextTracking = %d.",
            kName, context_->GetSessionWidth(), context_->GetSessionHeight(), context_->Layout().width,
            context_->Layout().height, context_->IsHwRenderingEnabled(), context_->IsHwDecodingEnabled(),
            context_->GetQwProfile(), context_->IsTextTracking());
        return true;
    });
}

bool Renderer::Uninitialize() {
    return Locked("tev::gfx::Renderer::Uninitialize", false, [&] {
        presentDevice_.reset();
        context_.reset();
        colorMode_ = ColorspaceRgb24;
        viewOffset_ = {};
        viewSize_ = mainWindowSize_ = {};
        codec_ = CodecDefault;
        hardwareContexts_ = softwareContexts_ = 0;
        DeleteProcessRecord();
        return true;
    });
}

RenderResult Renderer::Flush(bool full, const UpdateRegionHolder* update, GfxSurface* surface) {
    return Locked("tev::gfx::Renderer::Flush", RenderResult::StepFailed, [&] {
        GfxSurface* own = Surface::FromHost(surface);
        return full ? FlushRegion(update, own) : FlushText(own);
    });
}

RenderResult Renderer::FlushText(GfxSurface* surface) const {
    if (!context_ || !context_->IsTextTracking())
        return RenderResult::Done;
    if (!surface)
        return RenderResult::NothingToFlush;
    return surface->FlushText() ? RenderResult::Done : RenderResult::StepFailed;
}

RenderResult Renderer::FlushRegion(const UpdateRegionHolder* update, GfxSurface* surface) {
    if (!presentDevice_)
        return RenderResult::ResourceMissing;
    if (presentDevice_->IsLVBBypassEnabled())
        return RenderResult::Done;
    const std::optional<RECT> box = update ? GetRegionBox(update->region) : std::nullopt;
    if (!box)
        return RenderResult::NothingToFlush;
    if (HasActiveVideoSurface())
        return FlushBoundSurface(*box, surface);

    const std::shared_ptr<const IWindows> windows = context_->Windows();
    if (!windows)
        return RenderResult::StepFailed;
    for (size_t index = 0; const std::shared_ptr<IWindow> window = windows->GetWindowConst(index); ++index)
        AddFlushRectOnPresentDevice(Intersection(*box, window->GetSessionRect()), true);
    return RenderResult::Done;
}

RenderResult Renderer::FlushBoundSurface(const RECT& box, GfxSurface* surface) {
    if (!surface)
        return RenderResult::StepFailed;
    RECT window = {};
    if (IsBound(*surface) && GetWindowRect(surface->GetTargetHandle(), &window)) {
        const RECT local = Moved(box, -int64_t{window.left}, -int64_t{window.top});
        surface->AddDirtyRect(&local);
    }
    return RenderResult::Done;
}

void Renderer::AddFlushRectOnPresentDevice(const RECT& rect, bool growToEven) {
    if (!presentDevice_)
        return;
    if (IsInverted(rect)) {
        LogError("%s :: invalid region {%d, %d, %d, %d}.", "tev::gfx::Renderer::AddFlushRectOnPresentDevice", rect.left,
                 rect.right, rect.top, rect.bottom);
        return;
    }
    presentDevice_->AddDirtyRect(rect, growToEven);
}

void Renderer::AddDirtyRects(GfxSurface* /*surface*/, const _QWDrawHint* hint, const _QWPoint* offset,
                             const _QWRect* rects, uint8_t count) {
    if (!rects || count == 0)
        return;
    Locked("tev::gfx::Renderer::AddDirtyRects", [&] {
        for (const RECT& rect : std::span(rects, count))
            AddFlushRectOnPresentDevice(offset ? Moved(rect, offset->x, offset->y) : rect, IsVideoHint(hint));
        if (hint)
            RunVisualization(*hint, offset, rects, count);
    });
}

void Renderer::RunVisualization(const _QWDrawHint& hint, const _QWPoint* offset, const _QWRect* rects, uint8_t count) {
    if (context_ && context_->IsVisualizationEnabled())
        context_->GetPantoscanProc()(this, &hint, offset, rects, count, GfxAddVisualization);
}

bool Renderer::AddVisualizationRect(const VisualizationRect* outline) {
    return Locked("tev::gfx::Renderer::AddVisualizationRect", false,
                  [&] { return presentDevice_ && presentDevice_->AddVisualizationRect(outline); });
}

bool GfxAddVisualization(void* renderer, const VisualizationRect* outline) {
    constexpr char kName[] = "tev::gfx::GfxAddVisualization";
    if (!outline)
        return Refuse("%s :: Input data is not valid.", kName);
    Renderer* own = Renderer::FromHost(renderer);
    return own && (own->AddVisualizationRect(outline) || Refuse("%s :: Display::Render failed.", kName));
}

void Renderer::DestroySurface(GfxSurface* surface) {
    Locked("tev::gfx::Renderer::DestroySurface", [&] {
        if (!Surface::FromHost(surface))
            return;
        if (presentDevice_ && IsBound(*surface))
            presentDevice_->RemoveSurface(surface->GetTargetHandle());
        // By address: another surface may have taken the id since.
        std::erase_if(surfaces_, [&](const auto& entry) { return entry.second == surface; });
        if (presentDevice_)
            presentDevice_->SetOwnSurfaces(HasBoundSurface());
    });
}

void Renderer::UpdateDecoderContexts(_Codec codec, bool software, int8_t change) {
    Locked("tev::gfx::Renderer::UpdateDecoderContexts", [&] {
        int32_t& count = software ? softwareContexts_ : hardwareContexts_;
        count = Saturate(int64_t{count} + change);
        codec_ = codec;
        SaveConfiguration();
    });
}

void Renderer::SaveConfiguration() const {
    SaveProcessRecord({GetRendererType(), hardwareContexts_, softwareContexts_, codec_});
}

bool Renderer::CaptureWindow(const _QWPoint* origin, CaptureSize* size, uint8_t* destination) {
    return Locked("tev::gfx::Renderer::CaptureWindow", false, [&] {
        return presentDevice_ && origin && size && destination &&
               presentDevice_->CaptureWindow(*origin, *size, destination);
    });
}

bool Renderer::HasPendingDirtyRects() const {
    return std::ranges::any_of(surfaces_, [](const auto& entry) { return !entry.second->GetDirtyRects().empty(); });
}

bool Renderer::HasActiveVideoSurface() const {
    return RendererVornMode().seamless && HasBoundSurface();
}

bool Renderer::HasBoundSurface() const {
    return std::ranges::any_of(surfaces_, [](const auto& entry) { return IsBound(*entry.second); });
}

PixelSize Renderer::CollectSurfaces(bool primaryAtMonitorSize) const {
    PixelSize largest;
    for (const auto& [id, surface] : surfaces_) {
        largest = Larger(largest, id == kPrimarySurfaceId && primaryAtMonitorSize
                                      ? LargestMonitorSize(context_->Layout())
                                      : PixelSize{surface->GetWidth(), surface->GetHeight()});
    }
    return largest;
}

bool Renderer::SetIWindows(IWindows* windows) {
    return Locked("tev::gfx::Renderer::SetIWindows", false, [&] {
        if (context_)
            context_->SetIWindows(windows);
        return presentDevice_ && presentDevice_->SetIWindows(windows);
    });
}

void Renderer::UpdateVornMode(VornMode mode) {
    Locked("tev::gfx::Renderer::UpdateVornMode", [&] {
        g_rendererVornMode = mode;
        if (mode.scrolling) {
            // The targets are about to take the view's size, so the same window size must be applied again later.
            mainWindowSize_ = {};
        } else {
            viewOffset_ = {};
            viewSize_ = {};
        }
        if (!presentDevice_)
            return;
        presentDevice_->ForgetSizes();
        if (mode.seamless)
            presentDevice_->ReleaseWindowRenderTargets();
        else
            presentDevice_->ReleaseSeamlessRenderTargets();
        // The size that the host gave last stands in for one that it cannot tell now.
        if (const PixelSize last = mode.scrolling ? viewSize_ : mainWindowSize_;
            !UpdateSizeForMode() && last != PixelSize{})
            presentDevice_->Resize(last.width, last.height);
        presentDevice_->SetViewOffset(viewOffset_);
    });
}

bool Renderer::UpdateSizeForMode() {
    const VornMode mode = RendererVornMode();
    if (mode.seamless || !mode.UsesSingleWindow())
        return true;
    return mode.scrolling ? UpdateViewSize() : UpdateWindowSize();
}

bool Renderer::UpdateWindowSize(std::optional<PixelSize> size) {
    return UpdateSize(kScaling, size);
}

bool Renderer::UpdateViewSize(std::optional<PixelSize> size) {
    return UpdateSize(kScrolling, size);
}

bool Renderer::UpdateSize(const SizedMode& mode, std::optional<PixelSize> size) {
    if (!presentDevice_)
        return false;
    if (!size) {
        size = mode.askHost();
        if (!size || !CanHaveSize(this, mode.updateName, *size))
            return false;
        if (*size != this->*mode.size)
            LogInfo(mode.hostSizeChanged, mode.updateName, size->width, size->height);
    }
    this->*mode.size = *size;
    return presentDevice_->Resize(size->width, size->height);
}

void Renderer::SetSize(const SizedMode& mode, PixelSize size) {
    Locked(mode.setName, [&] {
        if (size == this->*mode.size)
            return;
        if (!(RendererVornMode().*mode.active))
            LogInfo(mode.notActive, mode.setName, size.width, size.height);
        if (!UpdateSize(mode, size))
            LogError(mode.failed, mode.setName, size.width, size.height);
    });
}

void Renderer::SetViewSize(uint32_t width, uint32_t height) {
    SetSize(kScrolling, {width, height});
}

void Renderer::SetMainWindowSize(uint32_t width, uint32_t height) {
    SetSize(kScaling, {width, height});
}

void Renderer::SetViewOffset(int32_t x, int32_t y) {
    constexpr char kName[] = "tev::gfx::Renderer::SetViewOffset";
    Locked(kName, [&] {
        if (x == viewOffset_.x && y == viewOffset_.y)
            return;
        if (!RendererVornMode().scrolling)
            LogInfo("%s: not in scrolling mode. xOffset = %d, yOffset = %d.", kName, x, y);
        viewOffset_ = {x, y};
        if (presentDevice_)
            presentDevice_->SetViewOffset(viewOffset_);
    });
}

bool Renderer::CanHaveSize(Renderer* renderer, const char* name, PixelSize size) {
    if (!renderer)
        return FitsLogged(name, size, kLargestWindow);
    return renderer->Locked(name, false, [&] { return FitsLogged(name, size, renderer->LargestSize()); });
}

// The present device gives either size to the buffers of the mode that is on: a view's size while scaling is the
// window's, and either size in neither mode is the render window's alone.
PixelSize Renderer::LargestSize() const {
    const VornMode mode = RendererVornMode();
    const PresentDevice* device = presentDevice_.get();
    if (!device || !mode.UsesSingleWindow())
        return kLargestWindow;
    return Smaller(kLargestWindow, mode.scrolling ? device->LargestTextureSize() : device->LargestScaledWindowSize());
}

void Renderer::ResizeWindow(PixelSize size) {
    constexpr char kName[] = "tev::gfx::Renderer::ResizeWindow";
    const std::lock_guard lock(lock_);
    const std::shared_ptr<IWindows> windows = context_ ? context_->Windows() : nullptr;
    if (!windows)
        return LogError("%s :: GetIWindows failed", kName);
    if (windows->GetWindowCount() != 1)
        return LogInfo("%s :: window count is more than expected!", kName);
    const std::shared_ptr<IWindow> window = windows->GetWindow(0);
    const RECT wanted = RectFromSize(size.width, size.height);
    if (window && !HaveSameSize(window->GetWindowRect(), wanted))
        window->Resize(wanted.right, wanted.bottom);
}

unique_gfx<Decoder> Renderer::CreateSwDecoder(_Codec codec, const DecoderOutputFormat& format) {
    if (codec != CodecDefault)
        return nullptr;
    return make_unique_gfx<FfmpegSwDecoder>(format);
}

void Renderer::ResetModuleState() {
    g_rendererVornMode = VornMode{};
    g_seamlessListHead = nullptr;
    g_appliedViewSize = {};
}

void Renderer::SetVornMode(Renderer* renderer, VornMode mode) {
    // Other modes resize the window, so the same view size must be applied again when scrolling returns.
    if (!mode.scrolling)
        g_appliedViewSize = {};
    // A renderer stores the mode under its lock, so that it cannot change in the middle of a present.
    if (renderer)
        renderer->UpdateVornMode(mode);
    else
        g_rendererVornMode = mode;
}

void Renderer::VornRegisterSeamless(Renderer* renderer, VornWindowInfo* const* listHead) {
    g_seamlessListHead = listHead;
    if (renderer)
        renderer->SetSeamlessWindowList(listHead);
}

void Renderer::ApplyViewOffset(Renderer* renderer, _QWPoint offset) {
    if (renderer)
        renderer->SetViewOffset(offset.x, offset.y);
}

// A size that no render window or back buffer of the renderer can have stops here, and leaves them all as they are.
// Without a renderer, only a window's limits are known.
void Renderer::ApplyViewSize(Renderer* renderer, PixelSize size) {
    if (size == g_appliedViewSize)
        return;
    const bool fits = CanHaveSize(renderer, "tev::gfx::Renderer::ApplyViewSize", size);
    if (!fits)
        return;
    g_appliedViewSize = size;
    if (renderer)
        renderer->ApplySize(size, &Renderer::SetViewSize);
}

void Renderer::ApplyMainWindowSize(Renderer* renderer, PixelSize size) {
    const bool fits = CanHaveSize(renderer, "tev::gfx::Renderer::ApplyMainWindowSize", size);
    if (fits && renderer)
        renderer->ApplySize(size, &Renderer::SetMainWindowSize);
}

void Renderer::ApplySize(PixelSize size, void (Renderer::*set)(uint32_t width, uint32_t height)) {
    ResizeWindow(size);
    (this->*set)(size.width, size.height);
}

}  // namespace tev::gfx

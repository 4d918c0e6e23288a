/*
 * Presents the LVB, or in seamless mode the host's single windows, and keeps the list of what has
 * changed since the last frame. Present first settles bypass and dimming, since both decide where
 * the picture is held, then draws the overlays and then renders to the window targets or the
 * seamless targets. Both kinds of target are made when a frame finds them missing, so a failed
 * frame can be made up for by a later one. In bypass, decoders write straight to the swap chains
 * of the window targets, and whatever releases those targets has to detach the decoders first.
 */
#include "present/devices/PresentDevice.h"

#include <algorithm>
#include <utility>

#include "core/RectReports.h"
#include "core/host/Host.h"
#include "core/host/VornMode.h"
#include "core/log/Log.h"
#include "present/SurfacePicture.h"
#include "present/targets/GDISeamlessRenderTarget.h"

namespace tev::gfx {
namespace {

constexpr char kPresentName[] = "tev::gfx::PresentDevice::Present";
constexpr char kOverlaysName[] = "tev::gfx::PresentDevice::DrawOverlays";
constexpr char kSeamlessName[] = "tev::gfx::PresentDevice::RenderSeamlessWindows";
constexpr char kWindowsName[] = "tev::gfx::PresentDevice::RenderWindows";

// Handle and host id both have to match. A window that keeps its handle but gets a new id
// therefore counts as another one, and its old target becomes stale.
bool Shows(const SeamlessTargetDesc& target, const VornWindowInfo& info) {
    return info.local && target.hostId == info.hostId && target.window == info.local->hwnd;
}

std::vector<RECT> ChangedRects(const GfxSurface& surface) {
    const auto* const picture = dynamic_cast<const GdiPicture*>(&surface);
    return picture ? picture->GetChangedRects() : surface.GetDirtyRects();
}

bool MakeRoomForOneMore(std::vector<RECT>& rects) {
    try {
        // A full list of 64 gets room for 128. An empty list without any capacity would get none,
        // as 0 * 2 is 0, which is why ReadSettings reserves room up front. After true, the
        // caller's push_back does not allocate.
        if (rects.size() == rects.capacity())
            rects.reserve(rects.size() * 2);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

bool PresentDevice::ReadSettings(const std::shared_ptr<GfxRenderContext>& context) {
    if (!context)
        return false;
    // AddDirtyRect has no way to fail. With room to start from, it can always merge what it cannot list.
    constexpr size_t kFirstRoom = 64;
    dirtyRects_.reserve(kFirstRoom);
    context_ = context;
    mainWindow_ = context->GetWindow();
    geometry_.lvbWidth = context->GetSessionWidth();
    geometry_.lvbHeight = context->GetSessionHeight();
    panelRect_ = context->PanelRect();
    ReadOverlaySwitches();
    return true;
}

void PresentDevice::ReadOverlaySwitches() {
    // Dimming sets both switches whatever the context says, so this has to run again whenever
    // dimmed_ changes.
    overlayWanted_ = dimmed_ || context_->IsVisualizationEnabled() || context_->IsVisualInst();
    overlayEnabled_ = dimmed_ || context_->IsOverlayEnabled();
}

bool PresentDevice::Init(const std::shared_ptr<GfxRenderContext>& context) {
    if (!ReadSettings(context))
        return false;
    return CreateWindowRenderTargets() ||
           Refuse("%s :: CreateWindowRenderTargets failed.", "tev::gfx::PresentDevice::Init");
}

void PresentDevice::Terminate() {
    // The context marks a running device, so a second call does nothing.
    if (!context_)
        return;
    // The targets go before the decoders are forgotten, because releasing them walks the decoder
    // list to take the swap chains back.
    ReleaseWindowRenderTargets();
    ReleaseSeamlessRenderTargets();
    ForgetBypassDecoders();
    context_.reset();
    mainWindow_ = nullptr;
    geometry_ = {};
    surfaces_ = nullptr;
    dirtyRects_.clear();
    panelRect_ = {};
    overlayWanted_ = overlayEnabled_ = dimmed_ = lvbBypass_ = ownSurfaces_ = false;
    seamlessStable_ = seamlessPartialPresent_ = true;
}

bool PresentDevice::SetIWindows(IWindows* windows) {
    ReleaseWindowRenderTargets();
    // The argument is tested for null only; the targets are built from the context's own windows.
    // Null leaves the device without targets and counts as success.
    return !windows || CreateWindowRenderTargets();
}

void PresentDevice::AddDirtyRect(const RECT& rect, bool growToEven) {
    constexpr char kName[] = "tev::gfx::PresentDevice::AddDirtyRect";
    // Rectangles pile up while nothing is presented, as in a recorded session.
    constexpr size_t kMaxPendingRects = 16384;

    // One that reaches outside the LVB and holds none of its pixels, even if it touches an edge, is refused below:
    // stored, it would pull the box of a collapsed list out to that edge.
    const bool outside = !RectContainsRect(LvbRect(), rect) && IsEmpty(ClipEdges(rect, LvbRect()));
    RECT dirty = growToEven || !lvbBypass_ ? InflateRectToEven(rect, LvbRect()) : rect;
    if (!RectContainsRect(LvbRect(), dirty)) {
        dirty = ClipEdges(rect, LvbRect());
        LogInfo(
            "%s :: dirty region is not completely contained in lvb. QWRect {%d,%d,%d,%d}, IntersectedRect "
            "{%d,%d,%d,%d}",
            kName, rect.left, rect.top, rect.right, rect.bottom, dirty.left, dirty.top, dirty.right, dirty.bottom);
    }
    if (outside || IsInverted(dirty))
        return LogError("%s :: invalid region {%d, %d, %d, %d}.", kName, dirty.left, dirty.right, dirty.top,
                        dirty.bottom);
    // The 16385th rectangle collapses the list to one bounding box and is then appended, which
    // leaves two entries. Failing to get memory takes the same way, and the assignment fits in the
    // capacity already there. Pixels may be presented needlessly, but none are lost.
    if (dirtyRects_.size() == kMaxPendingRects || !MakeRoomForOneMore(dirtyRects_))
        dirtyRects_.assign(1, GetBoundingRect(dirtyRects_));
    dirtyRects_.push_back(dirty);
}

void PresentDevice::SetViewOffset(_QWPoint offset) {
    if (offset.x == geometry_.viewOffset.x && offset.y == geometry_.viewOffset.y)
        return;
    geometry_.viewOffset = offset;
    // Every pixel of the window now shows another one of the picture.
    AddDirtyRect(LvbRect(), true);
}

void PresentDevice::ForgetSizes() {
    // Zero stands for a size that was never set. Resize refuses zero, so in a single-window mode
    // the next one counts as a change, and RestoreTargetSize leaves new targets alone until then.
    geometry_.viewWidth = geometry_.viewHeight = geometry_.windowWidth = geometry_.windowHeight = 0;
}

bool PresentDevice::Resize(uint32_t width, uint32_t height) {
    constexpr char kName[] = "tev::gfx::PresentDevice::Resize";
    // The renderer refuses a size above the windows' or the textures' where it enters.
    if (width == 0 || height == 0)
        return RefuseSize(kName, {width, height});
    if (windowTargets_.size() > 1) {
        LogInfo("%s :: Ignore resize in case of multi monitor. Is this a valid case?", kName);
        return true;
    }
    // The size is stored before anything else is done, and an unchanged one ends here without
    // touching the targets.
    if (!StoreSize(width, height))
        return true;
    EndBypassUnlessWindowsHoldPicture();

    if (surfaces_) {
        for (const auto& [id, surface] : *surfaces_) {
            if (!surface->PerformPendingOperations())
                LogError("%s :: ExecutePendingWork failed for surface id %d.", kName, id);
        }
    }
    // Drawing into the LVB has to be over before the targets are resized.
    AwaitLvbDrawing();
    for (const auto& target : windowTargets_) {
        if (!target->Resize(geometry_))
            return Refuse("%s::  WindowRenderTarget::Resize failed", kName);
    }
    return true;
}

// Whether the targets have to hear of it.
bool PresentDevice::StoreSize(uint32_t width, uint32_t height) {
    const VornMode mode = RendererVornMode();
    // With several windows nothing is stored, and true lets Resize go on to the targets.
    if (!mode.UsesSingleWindow())
        return true;
    // Scrolling changes the view and leaves the window size as it was, and the other single-window
    // modes do the reverse. In scrolling mode, 800 by 600 goes to viewWidth and viewHeight.
    uint32_t& storedWidth = mode.scrolling ? geometry_.viewWidth : geometry_.windowWidth;
    uint32_t& storedHeight = mode.scrolling ? geometry_.viewHeight : geometry_.windowHeight;
    const bool changed = storedWidth != width || storedHeight != height;
    storedWidth = width;
    storedHeight = height;
    // In hybrid mode with hardware rendering a scrolling view passes on even the size it already
    // has.
    return changed || (mode.scrolling && context_->IsHwRenderingEnabled() && context_->IsD3DHybrid());
}

RenderResult PresentDevice::Present(bool keepDirtyRects) {
    if (!context_)
        return RenderResult::ResourceMissing;
    EndBypassUnlessWindowsHoldPicture();
    FollowDimSettings();
    // A failure is logged and the frame is presented all the same, without complete overlays.
    if (!DrawOverlays())
        LogError("%s :: DrawOverlays failed.", kPresentName);

    RenderResult result = RenderResult::Done;
    if (RendererVornMode().seamless) {
        result = RenderSeamlessWindows();
        if (result != RenderResult::Done)
            LogError("%s :: Renderer::RenderSeamlessWindows failed. error %d", kPresentName, result);
        // The flag is handed on by one frame. If frame 1 ends with seamlessStable_ false, frame 2
        // presents its windows whole, and if frame 2 stays stable, frame 3 may present changed
        // rectangles again.
        seamlessPartialPresent_ = std::exchange(seamlessStable_, true);
    } else {
        result = RenderWindows();
        if (result != RenderResult::Done)
            LogError("%s :: RenderWindows failed. error %d", kPresentName, result);
    }

    // RenderSeamlessWindows reports Done even if a window ran out of memory. The flag turns that
    // into a failure here, but does not replace a result that is already worse.
    if (std::exchange(frameIncomplete_, false) && result == RenderResult::Done)
        result = RenderResult::StepFailed;

    // In bypass, presenting a rectangle again would show it from the buffer that never got it.
    if (!keepDirtyRects || (lvbBypass_ && !dimmed_)) {
        dirtyRects_.clear();
        ClearVisualizationRects();
    }
    return result;
}

void PresentDevice::FollowDimSettings() {
    const DimSettings dim = context_->Dim();
    const bool dimmed = dim.on != 0;
    // The overlay code computes 100 - percentage, which must not go below zero. A setting of 30
    // gives an alpha of 70 * 255 / 100 = 178, and 130 is cut to 100, which gives 0.
    const auto percentage = std::min<uint16_t>(dim.percentage, 100);
    const bool strengthChanged = std::exchange(dimPercentage_, percentage) != percentage;
    // A new strength is remembered while dimming is off, but it does not cause a redraw then.
    if (dimmed == dimmed_ && !(dimmed && strengthChanged))
        return;
    if (std::exchange(dimmed_, dimmed) != dimmed) {
        try {
            OnDimChange();
        } catch (...) {
            // The picture may not have moved between the windows and the LVB: the next frame tries again.
            dimmed_ = !dimmed;
            throw;
        }
    }
    // Reached when dimming was switched or its strength changed. The seamless targets are made
    // anew later in this same Present, and one rectangle over the whole LVB replaces the pending
    // ones.
    ReleaseSeamlessRenderTargets();
    dirtyRects_.assign(1, LvbRect());
}

void PresentDevice::OnDimChange() {
    LogInfo("%s :: change in dim status. new dim state is %s", kPresentName, dimmed_ ? "Enabled" : "Disabled");
    ReadOverlaySwitches();
    if (lvbBypass_) {
        // In bypass the windows hold the picture, while the dim layer needs it in the LVB. It is
        // therefore copied over when dimming starts and back when it ends, before the targets
        // change their mode. The decoders are attached again afterwards, because AttachToSwapChain
        // sends video to the LVB while dimmed.
        if (dimmed_)
            CopyWindowsToLvb(LvbRect());
        else
            CopyLvbToWindows(LvbRect());
        SetTargetsBypass(!dimmed_);
        AttachBypassDecoders();
    }
    if (!IsOverlayRequired())
        ReleaseOverlayResources();
    if (ShouldReleaseWindowRenderTargetsOnDimChange())
        ReleaseWindowRenderTargets();
}

bool PresentDevice::DrawOverlays() {
    if (!BeginOverlay())
        return Refuse("%s :: PresentDevice::BeginOverlay failed.", kOverlaysName);
    // EndOverlay runs even if this fails, so that places already drawn on are still marked dirty.
    // Only a failed BeginOverlay skips it.
    const bool drawn = DrawOverlayContent();
    if (!EndOverlay())
        return Refuse("%s :: PresentDevice::EndOverlay failed.", kOverlaysName);
    return drawn;
}

bool PresentDevice::DrawOverlayContent() {
    // The dim layer excludes the other overlays: while dimmed, neither the outlines nor the panel
    // are drawn.
    if (dimmed_)
        return DrawDimEffect() || Refuse("%s :: DrawDim failed.", kOverlaysName);
    if (!DrawVisualization())
        return Refuse("%s :: DrawVisualization failed.", kOverlaysName);
    return DrawInstrumentation() || Refuse("%s :: DrawInstrumentation failed.", kOverlaysName);
}

bool PresentDevice::CreateWindowRenderTargets() {
    constexpr char kName[] = "tev::gfx::PresentDevice::CreateWindowRenderTargets";
    const std::shared_ptr<const IWindows> windows = context_ ? context_->Windows() : nullptr;
    if (!windows) {
        LogInfo("%s :: GfxContext::GetIWindows failed.", kName);
        return false;
    }
    // All or none, so that the next frame tries again for a window that failed.
    std::vector<std::unique_ptr<WindowRenderTarget>> targets;
    // The first index without a window ends the list.
    for (size_t index = 0; const std::shared_ptr<IWindow> window = windows->GetWindowConst(index); ++index) {
        targets.push_back(CreateWindowRenderTarget(window));
        if (!targets.back())
            return Refuse("%s :: CreateWindowRenderTarget failed.", kName);
        if (!targets.back()->Init(window))
            return Refuse("%s :: WindowRenderTarget::Init failed.", kName);
    }
    windowTargets_ = std::move(targets);
    // This comes before the decoders are attached: if the mode rules bypass out, it empties their
    // list and there is nothing left to attach.
    EndBypassUnlessWindowsHoldPicture();
    RestoreTargetSize();
    AttachBypassDecoders();
    LogInfo("%s :: Total number of window render target = %d.", kName, static_cast<int>(windowTargets_.size()));
    return true;
}

// A new target starts at the session's size, whatever its predecessor had been resized to.
void PresentDevice::RestoreTargetSize() {
    const VornMode mode = RendererVornMode();
    // In scrolling mode the view size counts, in scaling mode the window size. In any other mode,
    // or before the first resize, the target keeps the size it was made with.
    const bool sized = mode.scrolling ? geometry_.viewWidth != 0 : mode.scaling && geometry_.windowWidth != 0;
    if (!sized || mode.seamless || windowTargets_.size() != 1)
        return;
    AwaitLvbDrawing();
    windowTargets_.front()->Resize(geometry_);
}

void PresentDevice::ReleaseWindowRenderTargets() {
    EndBypassUnlessWindowsHoldPicture();
    // The decoders hold swap chains of the targets about to be destroyed, so they let go first.
    // They stay listed, and CreateWindowRenderTargets attaches them to the new targets.
    for (Decoder* decoder : bypassDecoders_)
        decoder->SetSwapChain(nullptr);
    const auto count = static_cast<int>(windowTargets_.size());
    windowTargets_.clear();
    LogInfo("%s:: Removed %d windows render targets.", "tev::gfx::PresentDevice::ReleaseWindowRenderTargets", count);
}

RenderResult PresentDevice::RenderWindows() {
    if (RendererVornMode().UsesSingleWindow() && windowTargets_.size() > 1) {
        LogError("%s:: returns false, more than one window render target in scaling or scrolling mode.", kWindowsName);
        return RenderResult::StepFailed;
    }
    if (windowTargets_.empty() && !CreateWindowRenderTargets()) {
        LogError("%s:: CreateWindowRenderTargets failed.", kWindowsName);
        return RenderResult::StepFailed;
    }
    RenderResult result = RenderResult::Done;
    // The first failure stops the presenting. If the second of three targets fails, the first has
    // been shown and the third is told to skip the frame.
    for (const auto& target : windowTargets_) {
        if (result == RenderResult::Done)
            result = PresentWindowRenderTarget(*target);
        else
            target->SkipFrame();
    }
    if (result != RenderResult::Done)
        LogError("%s::  WindowRenderTarget::Present failed with error %d", kWindowsName, result);
    return result;
}

// The window may have been closed by the host, or taken along with the host's own. Then this frame is not shown, and
// the next one tries again.
RenderResult PresentDevice::PresentWindowRenderTarget(WindowRenderTarget& target) {
    if (target.HasLiveWindow())
        return target.Present(dirtyRects_, geometry_);
    LogError("%s :: window 0x%p has gone, it gets no present.", kWindowsName,
             target.GetWindow() ? target.GetWindow()->GetHwnd() : nullptr);
    target.SkipFrame();
    return RenderResult::ResourceMissing;
}

WindowRenderTarget* PresentDevice::FindWindowRenderTarget(const RECT& rect) const {
    // The first target that intersects wins, so a rectangle across two windows belongs to the one
    // listed earlier.
    const auto found = std::ranges::find_if(
        windowTargets_, [&](const auto& target) { return Intersects(target->GetWindow()->GetSessionRect(), rect); });
    return found != windowTargets_.end() ? found->get() : nullptr;
}

bool PresentDevice::AttachToSwapChain(Decoder& decoder) const {
    RECT destination = {};
    const WindowRenderTarget* target = FindWindowRenderTarget(*decoder.GetDestRect(&destination));
    // A failure here leaves the decoder unattached: no window under its rectangle, a target
    // without a swap chain, or a decoder that refuses it.
    if (!target || !target->GetSwapChain() || !decoder.SetSwapChain(target->GetSwapChain()))
        return false;
    decoder.SetTargetRect(target->GetWindow()->GetSessionRect());
    // While the picture is dimmed the windows show a copy of the LVB, so video must go there.
    return !dimmed_ || decoder.SetSwapChain(nullptr);
}

void PresentDevice::AttachBypassDecoders() {
    for (Decoder* decoder : bypassDecoders_) {
        // A decoder that fails is logged and stays listed, so it gets another try when targets are
        // made again or dimming switches.
        if (!AttachToSwapChain(*decoder)) {
            LogInfo(
                "%s :: fail to find window render target for a context or render target does not support swap chain",
                "CreateWindowRenderTargets");
        }
    }
}

void PresentDevice::EndBypassUnlessWindowsHoldPicture() {
    // With scrolling or seamless windows the bypass ends here. It is called wherever the mode may
    // have changed since: before a present, on a resize, and when targets are made or released.
    if (const VornMode mode = RendererVornMode(); lvbBypass_ && (mode.scrolling || mode.seamless))
        DisableLVBBypass();
}

bool PresentDevice::AddLVBBypassDecoder(Decoder* decoder) {
    // Room first: an attached decoder must not go unlisted.
    bypassDecoders_.reserve(bypassDecoders_.size() + 1);
    if (!lvbBypass_ || !decoder || !AttachToSwapChain(*decoder))
        return false;
    // The decoder gets a pointer back to this device. ForgetBypassDecoders clears it, so it does
    // not outlive Terminate for a listed decoder.
    decoder->SetPresentDevice(this);
    bypassDecoders_.push_back(decoder);
    return true;
}

std::vector<RECT> PresentDevice::BypassDecoderRects() const {
    std::vector<RECT> rects;
    for (Decoder* decoder : bypassDecoders_)
        decoder->GetDestRect(&rects.emplace_back());
    return rects;
}

void PresentDevice::RemoveLVBBypassDecoder(Decoder* decoder) {
    // This only unlists the decoder. Its swap chain and its pointer to the device are left as they
    // are.
    std::erase(bypassDecoders_, decoder);
}

void PresentDevice::DisableLVBBypass() {
    LogInfo(
        "Something went wrong, disabling LVB bypass. LVB bypass is disabled in case of sw decoding or screen sharing.");
    lvbBypass_ = false;
    SetTargetsBypass(false);
    // The swap chains are taken back while the decoders are still listed, since the next call
    // empties the list.
    for (Decoder* decoder : bypassDecoders_)
        decoder->SetSwapChain(nullptr);
    ForgetBypassDecoders();
}

void PresentDevice::SetTargetsBypass(bool on) {
    for (const auto& target : windowTargets_)
        target->SetLvbBypass(on);
}

void PresentDevice::ForgetBypassDecoders() {
    for (Decoder* decoder : bypassDecoders_)
        decoder->SetPresentDevice(nullptr);
    bypassDecoders_.clear();
}

RenderResult PresentDevice::RenderSeamlessWindows() {
    // Held for the whole frame, because the list is walked and its records are read through the
    // targets while they present.
    const VornLock lock;
    VornWindowInfo* const* head = g_seamlessListHead;
    if (!head)
        return RenderResult::ResourceMissing;
    // Before any new target is made: a window that got a new id can hold only one swap chain.
    RemoveStaleSeamlessRenderTargets(*head);
    ReleaseSeamlessTargetsOfGoneWindows();
    for (const VornWindowInfo* info = *head; info; info = info->next) {
        // Only a removed device ends the frame. A window that fails otherwise does not keep the
        // ones after it from being shown.
        if (RenderSeamlessWindow(*info) == RenderResult::DeviceRemoved)
            return RenderResult::DeviceRemoved;
    }
    // Windows also go while the frame presents, and the next frame draws before it presents.
    ReleaseSeamlessTargetsOfGoneWindows();
    return RenderResult::Done;
}

RenderResult PresentDevice::RenderSeamlessWindow(const VornWindowInfo& info) {
    SeamlessRenderTarget* target = GetSeamlessRenderTarget(info);
    // Its window may have gone while another window presented or while its swap chain was made. It gets no present,
    // and its target is let go of once the frame's presents are done.
    if (!target || !IsWindow(target->Desc().window))
        return RenderResult::ResourceMissing;
    // The record's address is good for this frame only, as the host may change its list once the
    // lock is gone. It is therefore set again before each present.
    target->Desc().info = &info;
    try {
        return PresentSeamlessRenderTarget(*target);
    } catch (const std::bad_alloc&) {
        // Only this window misses the frame. The target may have been left halfway through a present or a resize,
        // so the next frame resizes it to the window and presents it whole.
        LogError("%s :: out of memory while presenting HostId = %d, its window misses this frame.", kSeamlessName,
                 info.hostId);
        target->Desc().sessionRect = {};
        frameIncomplete_ = true;
        return RenderResult::StepFailed;
    }
}

RenderResult PresentDevice::PresentSeamlessRenderTarget(SeamlessRenderTarget& target) {
    // Refused, the target keeps its size, which the next frame compares the record with again, and misses frames: it
    // shows the window whole once the record fits.
    SeamlessTargetDesc& desc = target.Desc();
    if (!HaveSameSize(desc.sessionRect, desc.info->sessionRect) && !SeamlessSizeFitsLogged(*desc.info)) {
        desc.moved = true;
        return RenderResult::StepFailed;
    }
    // If the size still fits, the target is drawn as it is. A failure other than a removed device
    // falls through to the resize, which draws once more, so a window gets at most two tries in a
    // frame.
    if (!IsSeamlessResizeNeeded(target)) {
        const RenderResult result = DrawSeamlessRenderTarget(target);
        if (result == RenderResult::Done || result == RenderResult::DeviceRemoved)
            return result;
        LogMessage(DebuggerSink, "%s :: DrawSeamlessRenderTarget With Error, Re-Creating Seamless RenderTarget \n",
                   kSeamlessName);
    }
    const RenderResult result = ResizeSeamlessRenderTarget(target);
    if (result != RenderResult::Done)
        LogMessage(DebuggerSink, "%s :: ResizeSeamlessRenderTarget Failed. \n", kSeamlessName);
    return result;
}

bool PresentDevice::IsSeamlessResizeNeeded(SeamlessRenderTarget& target) {
    SeamlessTargetDesc& desc = target.Desc();
    // The new rectangle is stored while the old one is compared, so asking again in the same frame
    // gives false. A 100 by 100 window that goes from x 0 to x 50 is marked as moved, but needs a
    // resize only if its real size is out of step.
    const RECT before = std::exchange(desc.sessionRect, desc.info->sessionRect);
    if (before == desc.sessionRect)
        return false;
    desc.moved = true;
    return !HaveSameSize(before, desc.sessionRect) || !target.IsWindowSizeInSync();
}

SeamlessRenderTarget* PresentDevice::GetSeamlessRenderTarget(const VornWindowInfo& info) {
    constexpr char kName[] = "tev::gfx::PresentDevice::GetSeamlessRenderTarget";
    for (const auto& target : seamlessTargets_) {
        if (Shows(target->Desc(), info))
            return target.get();
    }
    GfxSurface* surface = FindSurface(info);
    // No target yet for a window without a local counterpart, without an area, or without its own
    // surface when windows are expected to have one. The next frame asks again.
    if (!info.local || IsEmpty(info.sessionRect) || (ownSurfaces_ && !surface))
        return nullptr;
    if (!IsWindow(info.local->hwnd)) {
        LogInfo("%s :: HostId = %d, 0x%p is not a window, it gets no seamless render target.", kName, info.hostId,
                info.local->hwnd);
        return nullptr;
    }

    // Room first, so that a target that has been made is not lost.
    const bool room = Allocated([&] {
        seamlessTargets_.reserve(seamlessTargets_.size() + 1);
        return true;
    });
    std::unique_ptr<SeamlessRenderTarget> target =
        room && SeamlessSizeFitsLogged(info) ? CreateSeamlessRenderTarget(info, surface) : nullptr;
    if (!target) {
        LogError("%s :: pcWinInfo 0x%p, can't create seamless render target", kName, &info);
        return nullptr;
    }
    const int32_t width = Width(info.sessionRect);
    const int32_t height = Height(info.sessionRect);
    // Marked as moved, so that the first present shows the whole window.
    const SeamlessTargetDesc desc = {.hostId = info.hostId,
                                     .window = info.local->hwnd,
                                     .sessionRect = info.sessionRect,
                                     .info = &info,
                                     .moved = true,
                                     .ownSurface = ownSurfaces_};
    // The target joins the list only after Init has succeeded. Until then it is owned here and
    // destroyed on the way out.
    if (!Allocated([&] { return target->Init(desc); })) {
        LogError("%s :: SeamlessRenderTarget::Init failed for HostId = %d, width = %d, height = %d.", kName,
                 info.hostId, width, height);
        return nullptr;
    }
    LogInfo("%s :: Render target created for HostId = %d, width = %d, height = %d.", kName, info.hostId, width, height);
    return seamlessTargets_.emplace_back(std::move(target)).get();
}

bool PresentDevice::SeamlessSizeFitsLogged(const VornWindowInfo& info) const {
    // The size limit is that of a texture, so it does not bind a window that is shown without back
    // buffers.
    if (!HasSeamlessBackBuffers(FindSurface(info)) || Fits(SizeOf(info.sessionRect), LargestTextureSize()))
        return true;
    LogSeamlessRenderTargetFailure(info);
    return false;
}

// The Direct3D devices show a window whose own surface has a device context by GDI, and any other through back buffers.
bool PresentDevice::HasSeamlessBackBuffers(const GfxSurface* surface) const {
    return !GDISeamlessRenderTarget::Shows(surface);
}

GfxSurface* PresentDevice::FindSurface(const VornWindowInfo& info) const {
    if (!surfaces_ || !info.local || !info.local->hwnd)
        return nullptr;
    for (const auto& [id, surface] : *surfaces_) {
        // The primary surface is passed over even if its handle matches, as it is not a window's
        // own.
        if (id != kPrimarySurfaceId && surface->GetTargetHandle() == info.local->hwnd)
            return surface;
    }
    return nullptr;
}

RenderResult PresentDevice::ResizeSeamlessRenderTarget(SeamlessRenderTarget& target) {
    constexpr char kName[] = "tev::gfx::PresentDevice::ResizeSeamlessRenderTarget";
    MarkSeamlessUnstable();
    // The resized target holds no earlier picture to add to, so the draw below has to present it
    // whole.
    target.Desc().moved = true;
    if (!target.Resize()) {
        LogError("%s :: D3D9SeamlessRenderTarget::Resize failed.", kName);
        return RenderResult::StepFailed;
    }
    const RenderResult result = DrawSeamlessRenderTarget(target);
    if (result != RenderResult::Done)
        LogError("%s :: DrawSeamlessRenderTarget failed.", kName);
    return result;
}

RenderResult PresentDevice::DrawSeamlessRenderTarget(SeamlessRenderTarget& target) {
    SeamlessTargetDesc& desc = target.Desc();
    const RECT& window = desc.info->sessionRect;
    // A window that ends at or before the LVB's left or top edge has nothing to show, for example
    // one from -300 to 0. It returns before moved is cleared, so it is presented whole when it
    // comes back.
    if (window.right <= 0 || window.bottom <= 0)
        return RenderResult::Done;
    const GfxSurface* surface = FindSurface(*desc.info);
    // The exchange comes first in the condition, so moved is cleared even if partial presents are
    // off. Changed rectangles come from the window's own surface if it has one, otherwise from the
    // LVB's list.
    if (!std::exchange(desc.moved, false) && seamlessPartialPresent_)
        return surface ? target.Present(ChangedRects(*surface)) : target.Present(dirtyRects_);
    // The two cases use different coordinates. A window at {100, 50, 500, 350} with a surface of
    // 400 by 300 is presented as {0, 0, 400, 300}, and one without a surface as its place in the
    // LVB.
    const RECT whole = surface ? RectFromSize(surface->GetWidth(), surface->GetHeight()) : window;
    return target.Present({&whole, 1});
}

void PresentDevice::RemoveStaleSeamlessRenderTargets(const VornWindowInfo* first) {
    const auto total = static_cast<int>(seamlessTargets_.size());
    const auto removed = static_cast<int>(std::erase_if(seamlessTargets_, [&](const auto& target) {
        const VornWindowInfo* info = first;
        while (info && !Shows(target->Desc(), *info))
            info = info->next;
        return !info;
    }));
    if (removed == 0)
        return;
    MarkSeamlessUnstable();
    // Counts for the log only: the targets before the cleanup less the records in the list, not
    // below zero. Five targets and three records give 2, which may differ from the number removed.
    int extra = total;
    for (const VornWindowInfo* info = first; info && extra > 0; info = info->next)
        --extra;
    LogInfo("%s :: Render target count is more than seamless window count (total = %d, extra = %d, cleanup = %d) \n",
            kSeamlessName, total, extra, removed);
}

// The host may close a window before it takes it out of its list. A swap chain on a handle that is no longer a window
// can be made, but its presents fail, and the device may then skip the draws that follow.
void PresentDevice::ReleaseSeamlessTargetsOfGoneWindows() {
    const size_t released = std::erase_if(seamlessTargets_, [](const auto& target) {
        const SeamlessTargetDesc& desc = target->Desc();
        if (IsWindow(desc.window))
            return false;
        LogInfo("%s :: HostId = %d, window 0x%p has gone, its seamless render target is released.", kSeamlessName,
                desc.hostId, desc.window);
        return true;
    });
    if (released > 0)
        MarkSeamlessUnstable();
}

void PresentDevice::RemoveSurface(HWND window) {
    // The handle alone decides here, whatever the host id, so the targets made for the window
    // under any id go together.
    std::erase_if(seamlessTargets_, [&](const auto& target) { return target->Desc().window == window; });
}

void PresentDevice::ReleaseSeamlessRenderTargets() {
    const auto count = static_cast<int>(seamlessTargets_.size());
    seamlessTargets_.clear();
    LogInfo("%s:: Removed %d seamless render targets.", "tev::gfx::PresentDevice::ReleaseSeamlessRenderTargets", count);
}

}  // namespace tev::gfx

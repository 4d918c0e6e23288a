#include "core/config/GfxRenderContext.h"

#include "core/Rect.h"
#include "core/SessionLayout.h"
#include "core/config/Configuration.h"
#include "core/util/Edge.h"

namespace tev::gfx {
namespace {

// Should the copy fail, the host still gets an object that it can destroy.
template <class T>
T* ConstructCopy(const char* name, T* storage, const T& value) {
    std::construct_at(storage);
    Guarded(name, [&] { *storage = value; });
    return storage;
}

}  // namespace

GfxRenderContext::GfxRenderContext() : LiveObject(this), settings_(ReadConfiguration()) {
    LoadPlugIn();
}

GfxRenderContext::GfxRenderContext(const GfxRenderContext& other)
    : LiveObject(this), settings_(other.settings_), session_(other.session_), dim_(other.Dim()) {
    LoadPlugIn();
}

void* GfxRenderContext::Destroy(unsigned flags) {
    return DestroyObject(this, flags);
}

void GfxRenderContext::LoadPlugIn() {
    plugIn_ = LoadLibraryBesideModule(L"Pantoscope.dll");
    if (plugIn_)
        pantoscan_ = FindProc<PantoscanProc>(plugIn_.get(), "Pantoscan");
    if (!pantoscan_)
        plugIn_.reset();
}

void GfxRenderContext::SetQwProfile(int32_t profile) {
    session_.qwProfile = profile;
    if (profile < 2 || profile > 4)
        settings_.hwRendering = settings_.hwDecoding = HwState::Off;
}

HwState GfxRenderContext::GetHwState(HwKind kind) const {
    if (kind == HwKind::Rendering)
        return settings_.hwRendering;
    return kind == HwKind::Decoding ? settings_.hwDecoding : HwState::Unset;
}

void GfxRenderContext::SetHwState(HwKind kind, HwState state) {
    if (kind == HwKind::Rendering)
        settings_.hwRendering = state;
    else if (kind == HwKind::Decoding)
        settings_.hwDecoding = state;
}

void GfxRenderContext::SetString(const std::string& text) {
    Guarded("SetString", [&] { session_.text = text; });
}

std::string* GfxRenderContext::GetString(std::string* result) const {
    return ConstructCopy("GetString", result, session_.text);
}

void GfxRenderContext::SetOptimizeGpuMemoryUse(bool on) {
    if (on)
        settings_.OptimizeGpuMemoryUse();
}

void GfxRenderContext::SetIWindows(IWindows* windows) {
    session_.windows = windows ? windows->weak_from_this() : std::weak_ptr<IWindows>();
}

void GfxRenderContext::SetSessionLayout(const SessionLayout& layout) {
    session_.layoutLost = Guarded("SetSessionLayout", true, [&] {
        AdoptLayout(layout);
        return false;
    });
}

void GfxRenderContext::AdoptLayout(const SessionLayout& layout) {
    constexpr int64_t kPanelWidth = 370;
    constexpr int64_t kPanelHeight = 186;
    session_.layout = CopySessionLayout(layout);
    session_.width = layout.width;
    session_.height = layout.height;
    if (layout.monitorIndex < layout.monitors.size()) {
        const RECT& monitor = layout.monitors[layout.monitorIndex].session;
        session_.panelRect = RectFromPositionSize(monitor.right - kPanelWidth, monitor.top, kPanelWidth, kPanelHeight);
    }
}

SessionLayout* GfxRenderContext::GetSessionLayout(SessionLayout* result) const {
    return ConstructCopy("GetSessionLayout", result, session_.layout);
}

}  // namespace tev::gfx

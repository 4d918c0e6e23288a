#include "core/host/Host.h"

#include "core/log/Log.h"

namespace tev::gfx {
namespace {

constexpr char kUpdateName[] = "tev::gfx::GDISurface::UpdateHGDC";

HGDC* QueryScreenContext() {
    HGDC* screen = nullptr;
    if (const TebEngHandle engine = GetEngHandle()) {
        if (g_host.eng->EngQueryInformation(engine, EngInformationClass::ScreenContext, &screen, sizeof(void*)) == 0 &&
            screen)
            return screen;
        LogInfo("%s :: Screen DC not yet available, will be created by quillon on window creation", kUpdateName);
        return nullptr;
    }
    if (Vorn().VORNGetScreenDC(&screen) == 0)
        return screen;
    LogError("%s :: VORNGetScreenDC failed.", kUpdateName);
    return nullptr;
}

HGDC* QueryShadowContext() {
    HGDC* shadow = nullptr;
    if (Vorn().VORNGetGlobalDC(&shadow) == 0)
        return shadow;
    LogInfo("%s :: VORNGetGlobalDC failed. Shadow DC not available, LVB could be disabled", kUpdateName);
    return nullptr;
}

}  // namespace

HostPtr<HostRegion> CreateHostRegion(std::span<const RECT> rects) {
    HostRegion* region = nullptr;
    const int32_t result = Graph().GraphCreateRgnFromRects(static_cast<uint32_t>(rects.size()), rects.data(), &region);
    if (result == 0)
        return HostPtr<HostRegion>(region);
    TRACE_ERROR("GraphCreateRgnFromRects failed", rects.size(), result);
    return nullptr;
}

HostPtr<HostRegion> CreateHostRegion(const RECT& rect) {
    return CreateHostRegion({&rect, 1});
}

std::optional<RECT> GetRegionBox(HostRegion* region) {
    RECT box = {};
    if (!region || Graph().GraphGetRgnBox(region, &box) != 0)
        return std::nullopt;
    return box;
}

HostContexts QueryHostContexts() {
    return {QueryScreenContext(), QueryShadowContext()};
}

HGDC* HostRenderingContext(bool useShadow) {
    const HostContexts contexts = QueryHostContexts();
    return useShadow && contexts.shadow ? contexts.shadow : contexts.screen;
}

HGDC* HostCurrentContext() {
    return HostRenderingContext(true);
}

HDC HostCurrentHdc() {
    const VornLock lock;
    const HGDC* const current = HostCurrentContext();
    return current ? current->hdc : nullptr;
}

}  // namespace tev::gfx

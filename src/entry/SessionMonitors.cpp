#include "entry/SessionMonitors.h"

#include "core/host/Host.h"
#include "core/log/Log.h"

namespace tev::gfx {
namespace {

RECT ToRect(const TebMonitorRecord::Area& area) {
    return RectFromPositionSize(area.x, area.y, area.width, area.height);
}

}  // namespace

SessionLayout GetTebSessionMonitors(TebEngHandle engine, uint32_t width, uint32_t height) {
    constexpr uint32_t kMonitorQueryArgument = 2;  // the engine wants this in place of the record's size
    TebMonitorRecord record = {};
    if (engine)
        g_host.eng->EngQueryInformation(engine, EngInformationClass::Monitors, &record, kMonitorQueryArgument);
    else
        LogError("%s :: Teb eng handle is not available. Single monitor is considered.", "GetTebSessionMonitors");

    const auto reported = std::span(record.monitors).first(std::min(record.count, TebMonitorRecord::kMaxMonitors));
    SessionLayout layout = {reported.empty() ? uint16_t{0} : record.monitorIndex, record.dpiScaled, width, height};
    std::vector<RECT> areas;
    for (const TebMonitorRecord::Monitor& monitor : reported) {
        areas.push_back(ToRect(monitor.session));
        layout.monitors.push_back({ToRect(monitor.window), areas.back()});
    }
    const RECT session = RectFromSize(width, height);
    if (areas.empty() || !HaveSameSize(GetBoundingRect(areas), session))
        layout.monitors = {{session, session}};
    return layout;
}

}  // namespace tev::gfx

/*
 * Builds the session's layout from the engine's monitor record and checks that render windows can
 * have its sizes. GetTebSessionMonitors pairs each monitor's place in the window with its part of
 * the session, and turns to WholeSessionLayout when those parts together do not have the session's
 * size.
 */
#include "entry/SessionMonitors.h"

#include "core/IWindows.h"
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

    // A count beyond the array is cut to its length. Without an engine the record stays zeroed, so
    // no monitor is reported and the index is 0.
    const auto reported = std::span(record.monitors).first(std::min(record.count, TebMonitorRecord::kMaxMonitors));
    SessionLayout layout = {reported.empty() ? uint16_t{0} : record.monitorIndex, record.dpiScaled, width, height};
    std::vector<RECT> areas;
    for (const TebMonitorRecord::Monitor& monitor : reported) {
        areas.push_back(ToRect(monitor.session));
        layout.monitors.push_back({ToRect(monitor.window), areas.back()});
    }
    // Only sizes are compared: two parts of 1920x1080 side by side span 3840x1080, so a 3840x1080
    // session keeps both and a 3840x1200 one gets a single monitor.
    if (areas.empty() || !HaveSameSize(GetBoundingRect(areas), RectFromSize(width, height)))
        return WholeSessionLayout(layout);
    return layout;
}

bool FitsWindows(const SessionLayout& layout) {
    std::vector<RECT> places;
    for (const MonitorRects& monitor : layout.monitors) {
        if (!Fits(SizeOf(monitor.window), kLargestWindow) || !Fits(SizeOf(monitor.session), kLargestWindow))
            return false;
        places.push_back(monitor.window);
    }
    // Places that fit one by one can still lie too far apart for one window around them all.
    return Fits(SizeOf(GetBoundingRect(places)), kLargestWindow);
}

SessionLayout WholeSessionLayout(const SessionLayout& layout) {
    const RECT session = RectFromSize(layout.width, layout.height);
    return {layout.monitorIndex, layout.dpiScaled, layout.width, layout.height, {{session, session}}};
}

}  // namespace tev::gfx

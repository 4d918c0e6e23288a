#pragma once

#include "core/Rect.h"
#include "vistrel/HostTables.h"
#include "vistrel/VistrelContext.h"

inline bool operator==(const MonitorRects& a, const MonitorRects& b) {
    return a.window == b.window && a.session == b.session;
}

inline bool operator==(const SessionLayout& a, const SessionLayout& b) {
    return a.monitorIndex == b.monitorIndex && a.dpiScaled == b.dpiScaled && a.width == b.width &&
           a.height == b.height && a.monitors == b.monitors;
}

namespace tev::gfx {

// The engine's monitors when together they are exactly as large as the session; else one monitor of that size.
SessionLayout GetTebSessionMonitors(TebEngHandle engine, uint32_t width, uint32_t height);

}  // namespace tev::gfx

#pragma once

#include "core/Rect.h"
#include "vistrel/VistrelContext.h"

inline bool operator==(const MonitorRects& a, const MonitorRects& b) {
    return a.window == b.window && a.session == b.session;
}

inline bool operator==(const SessionLayout& a, const SessionLayout& b) {
    return a.monitorIndex == b.monitorIndex && a.dpiScaled == b.dpiScaled && a.width == b.width &&
           a.height == b.height && a.monitors == b.monitors;
}

namespace tev::gfx {

// Assign from this, and a failure to allocate leaves the old layout whole instead of a mixture of the two.
inline SessionLayout CopySessionLayout(const SessionLayout& layout) {
    return layout;
}

}  // namespace tev::gfx

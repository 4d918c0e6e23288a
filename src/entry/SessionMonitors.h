#pragma once

#include "core/SessionLayout.h"
#include "vistrel/HostTables.h"

namespace tev::gfx {

// The engine's monitors when together they are exactly as large as the session; else one monitor of that size.
SessionLayout GetTebSessionMonitors(TebEngHandle engine, uint32_t width, uint32_t height);

// Whether render windows can have the sizes that the layout gives them: that of each monitor's place in the main window
// and of its part of the session, and that of the area which their places cover together.
bool FitsWindows(const SessionLayout& layout);

// One monitor that shows the whole session, with the layout's index and scaling.
SessionLayout WholeSessionLayout(const SessionLayout& layout);

}  // namespace tev::gfx

#pragma once

#include "core/SessionLayout.h"
#include "vistrel/HostTables.h"

namespace tev::gfx {

// The engine's monitors when together they are exactly as large as the session; else one monitor of that size.
SessionLayout GetTebSessionMonitors(TebEngHandle engine, uint32_t width, uint32_t height);

}  // namespace tev::gfx

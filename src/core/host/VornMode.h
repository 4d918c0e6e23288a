// What the exports tell the renderers and the present devices about the session's mode, and the one thing that those
// tell the exports.
#pragma once

#include <atomic>
#include <cstdint>

#include "vistrel/HostTables.h"

namespace tev::gfx {

struct VornMode {
    bool seamless = false;
    bool scrolling = false;
    bool scaling = false;
    bool padding = false;  // a whole word is atomic without a lock

    bool operator==(const VornMode&) const = default;
    bool UsesSingleWindow() const { return scrolling || scaling; }
    uint32_t Bits() const { return (seamless ? 2 : 0) | (scrolling ? 4 : 0) | (scaling ? 8 : 0); }
};

// Written under the session lock, read under a renderer lock.
inline std::atomic<VornMode> g_rendererVornMode;
inline std::atomic<VornWindowInfo* const*> g_seamlessListHead;

inline VornMode RendererVornMode() {
    return g_rendererVornMode;
}

// Atomic, because it is set under a renderer lock, which must never wait for the session lock.
inline std::atomic<uint32_t> g_windowsReinitRequested;

// With 1, has the next GfxInitRenderer build the render windows anew; with 0, withdraws that.
inline void RequestWindowsReinit(uint32_t value) {
    g_windowsReinitRequested = value;
}

}  // namespace tev::gfx

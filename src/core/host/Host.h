// The tables and handles that the host has lent.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <span>

#include "core/log/Trace.h"
#include "vistrel/HostTables.h"

namespace tev::gfx {

// Written only by GfxLoadTable. `graph` and `vorn` are there whenever a renderer exists; the others may be null.
struct HostTables {
    TevLogTable* log = nullptr;
    TevMemIniTable* memIni = nullptr;
    TevGraphTable* graph = nullptr;
    TevVornTable* vorn = nullptr;
    TevEngTable* eng = nullptr;
    TebEngHandle engine = nullptr;
};

inline HostTables g_host;
inline std::atomic<uint16_t> g_virtualChannel;

inline const TevGraphTable& Graph() {
    return *g_host.graph;
}

inline const TevVornTable& Vorn() {
    return *g_host.vorn;
}

// Null unless there is an engine table to use it with.
inline TebEngHandle GetEngHandle() {
    return g_host.eng ? g_host.engine : nullptr;
}

inline uint16_t GetVirtualChannel() {
    return g_virtualChannel;
}

inline bool GetHostSetting(const char* section, const char* key, bool defaultValue) {
    return g_host.memIni ? g_host.memIni->MemIniGetBool(section, key, defaultValue) != 0 : defaultValue;
}

// The host's lock around its seamless window list and its current device context. Taken after the renderer lock.
class [[nodiscard]] VornLock {
public:
    VornLock() { Vorn().VORNLock(); }
    VornLock(const VornLock&) = delete;
    VornLock& operator=(const VornLock&) = delete;
    ~VornLock() { Vorn().VORNUnlock(); }
};

struct HostObjectDeleter {
    void operator()(HostRegion* region) const {
        if (const int32_t result = Graph().GraphDeleteRgn(&region); result != 0)
            TRACE_ERROR("GraphDeleteRgn failed", result);
    }
    void operator()(HostBrush* brush) const { Graph().GraphDeleteBrush(&brush); }
    void operator()(HostBitmap* bitmap) const { Graph().GraphDeleteBitmap(&bitmap); }
    void operator()(HGDC* dc) const { Graph().GraphDeleteDC(&dc); }
};

template <class T>
using HostPtr = std::unique_ptr<T, HostObjectDeleter>;

// Null when the host refuses.
HostPtr<HostRegion> CreateHostRegion(std::span<const RECT> rects);
HostPtr<HostRegion> CreateHostRegion(const RECT& rect);

std::optional<RECT> GetRegionBox(HostRegion* region);

// The host's device contexts. The host may replace them at any time, so each use asks anew.
struct HostContexts {
    HGDC* screen = nullptr;
    HGDC* shadow = nullptr;
};

HostContexts QueryHostContexts();
// The shadow context when it is wanted and exists, else the screen's.
HGDC* HostRenderingContext(bool useShadow);
HGDC* HostCurrentContext();

// Its handle, looked up under the Vorn lock. Null when there is none.
HDC HostCurrentHdc();

}  // namespace tev::gfx

/*
 * Plays the embedding program for Vistrel: it lends function tables, answers their calls from the
 * fields of one Host, and turns repaint requests into flushes. The table entries get no object
 * argument, so they reach their Host through g_host, which is set only from the end of the
 * constructor to the start of the destructor. Repaint requests come in from Set and from the
 * window callback, and wait in a locked queue. AnswerRepaintRequests later empties that queue and
 * does the flushing on the thread that calls it.
 */
#include "sample/Host.h"

#include <algorithm>
#include <utility>

namespace sample {
namespace {

using tev::gfx::GfxRenderer;
using tev::gfx::GfxSurface;

constexpr int32_t kFailure = -1;

Host* g_host = nullptr;

SessionLayout LayoutOf(const HostOptions& options) {
    const RECT whole = {0, 0, static_cast<LONG>(options.width), static_cast<LONG>(options.height)};
    SessionLayout layout = {.width = options.width, .height = options.height, .monitors = options.monitors};
    if (layout.monitors.empty())
        layout.monitors.push_back({whole, whole});
    return layout;
}

TebMonitorRecord::Area AreaOf(const RECT& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// A width of 0 means that no size is set: the call then fails and leaves both outputs as they
// were.
int32_t GiveSize(SIZE size, uint32_t* width, uint32_t* height) {
    if (size.cx == 0 || !width || !height)
        return kFailure;
    *width = size.cx;
    *height = size.cy;
    return 0;
}

int32_t GiveContext(bool exists, HGDC* context, HGDC** out) {
    if (!exists || !out)
        return kFailure;
    *out = context;
    return 0;
}

}  // namespace

struct Host::Entries {
    static int32_t LoadTable(const char* name, uint32_t /*zero*/, void** table) {
        static void* logTable[16];  // Vistrel calls none of its entries
        Tables& tables = g_host->tables;
        // Built on every call, because the pointers lead into the current Host; a static map would
        // keep those of the first one.
        const std::map<std::string, void*> byName = {{"TEVLOG", logTable},
                                                     {"TEVMEMINI", &tables.memIni},
                                                     {"TEVGRAPH", &tables.graph},
                                                     {"TEVVORN", &tables.vorn},
                                                     {"TEVENG", &tables.eng}};
        // The null test comes first, since the lookups build a std::string from the name. A
        // refused table is not counted as on loan.
        if (!name || !table || !byName.contains(name) || g_host->answers.withheldTables.contains(name))
            return kFailure;
        *table = byName.at(name);
        ++g_host->tablesOnLoan_;
        return 0;
    }

    // A null table subtracts 0, so the count stays in step with the successful loads.
    static void UnloadTable(void* table) { g_host->tablesOnLoan_ -= table != nullptr; }

    static int32_t GetSetting(const char* section, const char* key, int32_t defaultValue) {
        const auto& settings = g_host->answers.settings;
        const auto found = settings.find(std::string(section) + '/' + key);
        return found == settings.end() ? defaultValue : found->second;
    }

    static int32_t GetShadow(HGDC** shadow) {
        return GiveContext(g_host->answers.hasShadowContext, g_host->graphics.Shadow(), shadow);
    }

    static int32_t GetScreen(HGDC** screen) {
        return GiveContext(g_host->answers.hasScreenContext, g_host->graphics.Screen(), screen);
    }

    // The depth changes only while the lock is held, here after locking and in Unlock before
    // unlocking. The lock is recursive: two nested calls give a depth of 2.
    static void Lock() {
        g_host->vornLock_.lock();
        ++g_host->vornLockDepth_;
    }

    static void Unlock() {
        --g_host->vornLockDepth_;
        g_host->vornLock_.unlock();
    }

    static int32_t GetMonitors(TebMonitorRecord& record) {
        const SessionLayout& layout = g_host->layout;
        record.count = std::min<size_t>(layout.monitors.size(), TebMonitorRecord::kMaxMonitors);
        record.monitorIndex = layout.monitorIndex;
        record.dpiScaled = layout.dpiScaled;
        for (uint32_t i = 0; i < record.count; ++i)
            record.monitors[i] = {AreaOf(layout.monitors[i].window), AreaOf(layout.monitors[i].session)};
        return 0;
    }

    static int32_t Query(TebEngHandle engine, EngInformationClass what, void* buffer, uint32_t /*size*/) {
        if (engine != g_host->Engine() || !buffer)
            return kFailure;
        if (what == EngInformationClass::ScreenContext)
            return GetScreen(static_cast<HGDC**>(buffer));
        return what == EngInformationClass::Monitors ? GetMonitors(*static_cast<TebMonitorRecord*>(buffer)) : kFailure;
    }

    static int32_t Set(TebEngHandle engine, EngInformationClass what, void* record, uint32_t size) {
        const auto* request = static_cast<const TebRepaintRequest*>(record);
        RECT box = {};
        if (engine != g_host->Engine() || what != EngInformationClass::Repaint || !request ||
            size != TebRepaintRequest::kDeclaredSize || Graphics::Table().GraphGetRgnBox(request->region, &box) != 0)
            return kFailure;
        // Only the bounding box of the region is queued, so the queue holds no reference to the
        // caller's region.
        g_host->QueueRepaint({request->window, box, request->virtualChannel});
        return 0;
    }

    static Tables All() {
        return {
            .memIni = {.MemIniGetBool = GetSetting},
            .graph = Graphics::Table(),
            .vorn = {
                .VORNSetFlags = [](uint32_t flags) { g_host->vornFlags_ |= flags; },
                .VORNClearFlags = [](uint32_t flags) { g_host->vornFlags_ &= ~flags; },
                .VORNGetViewSize = [](uint32_t* x, uint32_t* y) { return GiveSize(g_host->answers.viewSize, x, y); },
                .VORNGetWindowSize = [](uint32_t* x,
                                        uint32_t* y) { return GiveSize(g_host->answers.windowSize, x, y); },
                .VORNGetGlobalDC = GetShadow,
                .VORNGetScreenDC = GetScreen,
                .VORNQueryValue =
                    [](uint32_t which) {
                        return which == TevVornTable::kValueMayPresent ? g_host->answers.mayPresent.load() : 0;
                    },
                .VORNLock = Lock,
                .VORNUnlock = Unlock,
            },
            .eng = {.EngQueryInformation = Query, .EngSetInformation = Set},
        };
    }
};

// Members are built in the order of their declarations, not of this list. The repaint queue and
// its lock therefore exist before the window callback can use them, and are destroyed after
// `windows`.
Host::Host(const HostOptions& options)
    : loader_{.LoadTable = Entries::LoadTable, .UnloadTable = Entries::UnloadTable},
      tables(Entries::All()),
      layout(LayoutOf(options)),
      graphics(options.width, options.height, options.shadowFormat),
      // Vistrel's child windows ask for the main window's picture themselves, but a seamless window may have none.
      windows([this](HWND window) {
          // mainWindow_ is still null while Open runs below, so a paint of the main window that
          // arrives by then queues nothing instead of passing for another window's.
          if (mainWindow_ && window != mainWindow_)
              QueueRepaint({.window = window});
      }),
      seamless(windows, vornLock_) {
    const SIZE size = UnscaledSize();
    mainWindow_ = windows.Open({0, 0, size.cx, size.cy});
    g_host = this;
}

// Even UnloadTable goes through g_host, so Vistrel must have returned its tables before this runs.
Host::~Host() {
    g_host = nullptr;
}

// UnionRect ignores an empty rectangle, so the zero start adds nothing: a single monitor at {100,
// 0, 300, 80} gives 200 by 80, not 300 by 80.
SIZE Host::UnscaledSize() const {
    RECT all = {};
    for (const MonitorRects& monitor : layout.monitors)
        UnionRect(&all, &all, &monitor.window);
    return {all.right - all.left, all.bottom - all.top};
}

void Host::QueueRepaint(const RepaintRequest& request) {
    const std::lock_guard lock(repaintLock_);
    const auto earlier = std::ranges::find(repaints_, request.window, &RepaintRequest::window);
    if (earlier == repaints_.end())
        repaints_.push_back(request);
    else if (!IsRectEmpty(&request.box))  // the host's own paints have no box, and add nothing to Vistrel's
        *earlier = request;
}

std::vector<RepaintRequest> Host::TakeRepaintRequests() {
    const std::lock_guard lock(repaintLock_);
    return std::exchange(repaints_, {});
}

size_t Host::AnswerRepaintRequests(GfxRenderer& renderer, std::span<GfxSurface* const> surfaces) {
    const auto surfaceOf = [&](HWND window) {
        const auto found = std::ranges::find(surfaces, window, &GfxSurface::GetTargetHandle);
        return found == surfaces.end() ? nullptr : *found;
    };
    const auto primary = std::ranges::find(surfaces, tev::gfx::kPrimarySurfaceId, &GfxSurface::GetSurfaceId);
    GfxSurface* const screen = primary == surfaces.end() ? nullptr : *primary;

    // The queue is emptied before the flushes, with its lock released again, so that a request
    // made during a flush can be queued for the next call.
    const std::vector<RepaintRequest> requests = TakeRepaintRequests();
    for (const RepaintRequest& request : requests) {
        // Three cases: a seamless window with its own surface; one without, whose session
        // rectangle is redrawn on the primary surface; and another window, whose requested box is
        // redrawn there. An empty rectangle in the last two is skipped but still counted in the
        // result.
        const VornWindowInfo* application = seamless.Find(request.window);
        if (GfxSurface* own = application ? surfaceOf(request.window) : nullptr) {
            // For a window with a surface of its own the region is in screen coordinates, and marks that surface dirty.
            Repaint(renderer, application->screenRect, own);
            // The second flush, without a region, is for the dirty rectangles of this surface.
            // They are then cleared so that the next frame does not start with them, which is why
            // none may be pending when this method is called.
            renderer.Flush(false, nullptr, own);
            own->ClearDirtyRects();
        } else if (const RECT area = application ? application->sessionRect : request.box; !IsRectEmpty(&area)) {
            Repaint(renderer, area, screen);
        }
    }
    return requests.size();
}

RenderResult Host::Repaint(GfxRenderer& renderer, const RECT& area, GfxSurface* surface) {
    const TevGraphTable graph = Graphics::Table();
    tev::gfx::UpdateRegionHolder update = {};
    graph.GraphCreateRgnFromRects(1, &area, &update.region);
    const RenderResult result = renderer.Flush(true, &update, surface);
    graph.GraphDeleteRgn(&update.region);
    return result;
}

}  // namespace sample

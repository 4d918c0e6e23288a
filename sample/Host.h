#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "sample/SeamlessWindows.h"
#include "sample/WindowThread.h"
#include "sample/graphics/Graphics.h"
#include "vistrel/Vistrel.h"

namespace sample {

struct HostOptions {
    uint32_t width = 320;
    uint32_t height = 240;
    std::vector<MonitorRects> monitors;  // none: one that shows the whole session
    _Colorspace shadowFormat = ColorspaceRgb32;
};

struct RepaintRequest {
    HWND window;
    RECT box;
    uint64_t virtualChannel;
};

// All that Vistrel borrows from the program that embeds it. One at a time, since the tables' entries are plain
// functions. The main window covers the monitors' window rectangles, from the top left corner of the screen.
class Host {
public:
    // Lent as they stand, so a test may replace or clear an entry.
    struct Tables {
        TevMemIniTable memIni;
        TevGraphTable graph;
        TevVornTable vorn;
        TevEngTable eng;
    };

    // What the entries answer.
    struct Answers {
        std::set<std::string> withheldTables;  // such as "TEVVORN"
        std::map<std::string, bool> settings;  // by "section/key"
        std::atomic<uint32_t> mayPresent = 1;  // VORNQueryValue
        bool hasScreenContext = true;
        bool hasShadowContext = true;
        SIZE viewSize = {};  // these two are refused while they are zero
        SIZE windowSize = {};
    };

    explicit Host(const HostOptions& options = {});
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host();

    // The arguments of GfxLoadTable.
    const TevTableLoader* Loader() const { return &loader_; }
    TebEngHandle Engine() { return reinterpret_cast<TebEngHandle>(this); }

    HWND MainWindow() const { return mainWindow_; }
    SIZE UnscaledSize() const;
    StatisticsSource* Statistics() { return &statisticsSource_; }

    int TablesOnLoan() const { return tablesOnLoan_; }
    uint32_t VornFlags() const { return vornFlags_; }
    int VornLockDepth() const { return vornLockDepth_; }

    // The requests since the last call, the latest for each window. They are queued because they arrive on Vistrel's
    // window thread, for which a thread that holds the renderer's lock may be waiting.
    std::vector<RepaintRequest> TakeRepaintRequests();
    // Call between two frames, when no surface holds dirty rectangles. Returns how many there were.
    size_t AnswerRepaintRequests(tev::gfx::GfxRenderer& renderer, std::span<tev::gfx::GfxSurface* const> surfaces);
    // A full flush of one rectangle.
    RenderResult Repaint(tev::gfx::GfxRenderer& renderer, const RECT& area, tev::gfx::GfxSurface* surface);

private:
    struct Entries;

    struct Provider final : StatisticsSource {
        explicit Provider(SessionStatistics& figures) : record(figures) {}
        void* Destroy(unsigned /*flags*/) override { return this; }
        SessionStatistics* GetSessionStatistics() override { return &record; }

        SessionStatistics& record;
    };

    void QueueRepaint(const RepaintRequest& request);

    TevTableLoader loader_;
    std::atomic<int> tablesOnLoan_ = 0;
    std::atomic<uint32_t> vornFlags_ = 0;
    std::recursive_mutex vornLock_;
    std::atomic<int> vornLockDepth_ = 0;
    std::mutex repaintLock_;
    std::vector<RepaintRequest> repaints_;

public:
    Tables tables;
    Answers answers;
    SessionLayout layout;  // also what the engine reports as its monitors
    SessionStatistics statistics = {};
    Graphics graphics;
    WindowThread windows;
    SeamlessWindows seamless;

private:
    Provider statisticsSource_{statistics};
    std::atomic<HWND> mainWindow_ = nullptr;
};

}  // namespace sample

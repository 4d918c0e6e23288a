#pragma once

#include <memory>
#include <mutex>

#include "core/config/GfxRenderContext.h"
#include "core/host/VornMode.h"
#include "core/util/Locks.h"
#include "renderer/Renderer.h"
#include "vistrel/Vistrel.h"

namespace tev::gfx {

// What the exports share. Its lock comes before any renderer's.
class GfxSessionState {
public:
    // These two take no lock: the host calls them while no other export runs.
    void LoadTables(const TevTableLoader& loader, TebEngHandle engine);
    void UnloadTables();

    unique_gfx<Renderer> InitRenderer(const GfxInitRendererParams& params);
    void SetGraphParam(Renderer* renderer, const GfxGraphParams& params);
    void SetSeamlessMode(Renderer* renderer, bool on);
    void RegisterSeamless(Renderer* renderer, VornWindowInfo* const* listHead);

private:
    friend void ResetGlobalSessionState();
    friend void SetVornModeLocked(Renderer* renderer, VornMode mode);

    // Drops the render windows and forgets the session and its mode; the next InitRenderer builds the windows anew.
    void Reset();
    static void GiveBackTables(const TevTableLoader& loader);
    bool InitializeIWindows(HWND mainWindow, bool singleWindow, bool useParent);
    bool UpdateWindowsForLayout(const GfxRenderContext& context, const GfxInitRendererParams& params);
    void DropWindows();
    void ChangeMode(Renderer* renderer, VornMode mode);
    void OnVornModeChange(Renderer* renderer);
    bool RebuildWindowsForMode(Renderer* renderer);
    void FlushWindows(Renderer& renderer) const;

    RecursiveMutex globalSessionLock_;
    const TevTableLoader* loader_ = nullptr;  // null while the tables are not loaded
    std::shared_ptr<IWindows> windows_;
    SessionLayout layout_;
    VornMode mode_;
    bool sessionRecording_ = false;
};

// The module's one session state, made by a static initialiser before any export can run.
GfxSessionState& GlobalSessionState();

// Reset, on the module's session state: what GfxLoadTable does to it before it borrows the tables.
void ResetGlobalSessionState();
// Under the module's session lock, the mode of every renderer and of this one, which may be null.
void SetVornModeLocked(Renderer* renderer, VornMode mode);

}  // namespace tev::gfx

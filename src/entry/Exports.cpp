/*
 * Passes the host's calls on to the one global session state, apart from the making of a context,
 * and runs them through Guarded, with null, 0 or false as the fallback result. The tables must be
 * loaded first: until then GfxInitRenderer returns null.
 */
#include "core/util/Edge.h"
#include "entry/GfxSessionState.h"
#include "vistrel/Vistrel.h"

using namespace tev::gfx;

void GfxLoadTable(const TevTableLoader* loader, TebEngHandle engine) {
    if (loader)
        Guarded("GfxLoadTable", [&] { GlobalSessionState().LoadTables(*loader, engine); });
}

void GfxUnloadTable() {
    Guarded("GfxUnloadTable", [] { GlobalSessionState().UnloadTables(); });
}

GfxContext* CreateGfxContext() {
    return Guarded<GfxContext*>("CreateGfxContext", nullptr, [] { return new GfxRenderContext; });
}

GfxRenderer* GfxInitRenderer(const GfxInitRendererParams* params) {
    if (!params)
        return nullptr;
    // Ownership leaves the smart pointer here and goes to the host with the raw pointer.
    return Guarded<GfxRenderer*>("GfxInitRenderer", nullptr,
                                 [&] { return GlobalSessionState().InitRenderer(*params).release(); });
}

int32_t GfxSetGraphParam(GfxRenderer* renderer, const GfxGraphParams* params) {
    // Null parameters give 0, the same as the fallback below; 1 means that they were handed on.
    if (!params)
        return 0;
    return Guarded("GfxSetGraphParam", 0, [&] {
        GlobalSessionState().SetGraphParam(Renderer::FromHost(renderer), *params);
        return 1;
    });
}

bool GfxSetSeamlessMode(GfxRenderer* renderer, bool on) {
    return Guarded("GfxSetSeamlessMode", false, [&] {
        GlobalSessionState().SetSeamlessMode(Renderer::FromHost(renderer), on);
        return true;
    });
}

void GfxRegisterSeamless(GfxRenderer* renderer, VornWindowInfo* const* listHead) {
    Guarded("GfxRegisterSeamless",
            [&] { GlobalSessionState().RegisterSeamless(Renderer::FromHost(renderer), listHead); });
}

/*
 * Sets up Kelvor and then the trace provider as the DLL loads, undoes both as it unloads, and
 * never refuses the load.
 */
#include <windows.h>

#include "core/log/Trace.h"
#include "core/util/Edge.h"
#include "video/Kelvor.h"

using namespace tev::gfx;

extern "C" BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, void* /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        Guarded("DllMain", KelvorDllInit);
        RegisterTraceProvider();
    } else if (reason == DLL_PROCESS_DETACH) {
        KelvorDllUninit();
        UnregisterTraceProvider();
    }
    return TRUE;
}

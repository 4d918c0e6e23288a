/*
 * Tells system modules from others by their path, and swaps one function for another in a module's
 * resolved imports.
 */
#include "standins/platform/hooks/Modules.h"

#include <cwchar>

#include "standins/platform/hooks/Patch.h"

namespace standins {

bool IsSystemModule(HMODULE module) {
    wchar_t folder[MAX_PATH] = {};
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    GetModuleFileNameW(module, path, MAX_PATH);
    return _wcsnicmp(path, folder, length) == 0;
}

void RedirectImports(HMODULE module, const void* from, void* to) {
    const DWORD imports = HeaderOf(module).DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    if (!imports)
        return;
    for (const auto* library = AtOffset<IMAGE_IMPORT_DESCRIPTOR>(module, imports); library->Name; ++library) {
        // After loading, this null-terminated table holds the real addresses that calls go
        // through, so comparing pointers finds the function under whatever name it was imported.
        for (auto* entry = AtOffset<void*>(module, library->FirstThunk); *entry; ++entry) {
            if (*entry == from)
                Overwrite(entry, to);
        }
    }
}

}  // namespace standins

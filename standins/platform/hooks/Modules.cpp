#include "standins/platform/hooks/Modules.h"

#include <cwchar>

namespace standins {

bool IsSystemModule(HMODULE module) {
    wchar_t folder[MAX_PATH] = {};
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    GetModuleFileNameW(module, path, MAX_PATH);
    return _wcsnicmp(path, folder, length) == 0;
}

}  // namespace standins

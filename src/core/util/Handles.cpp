/*
 * Loads DLLs by full path from this module's own folder, and for a load by name goes on to the
 * default search directories when that gives nothing. Both loaders return an owner that is null
 * when nothing was loaded.
 */
#include "core/util/Handles.h"

#include <string>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace tev::gfx {
namespace {

// With its closing separator; empty when it cannot be read.
std::wstring GetModuleFolder() {
    constexpr size_t kLongestPath = 32768;
    std::wstring path(kLongestPath, L'\0');
    path.resize(GetModuleFileNameW(reinterpret_cast<HMODULE>(&__ImageBase), path.data(), kLongestPath));
    // A failed read leaves the path empty: find_last_of then gives npos, and npos + 1 is 0, so the
    // result is empty too. Otherwise "C:\app\gfx.dll" becomes "C:\app\".
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace

UniqueModule LoadLibraryBesideModule(const wchar_t* fileName) {
    const std::wstring folder = GetModuleFolder();
    if (folder.empty())
        return nullptr;
    // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR needs a full path, which is why an empty folder has to stop
    // the load above.
    constexpr DWORD kDependencySearch = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
    return UniqueModule(LoadLibraryExW((folder + fileName).c_str(), nullptr, kDependencySearch));
}

UniqueModule LoadLibraryByName(const wchar_t* fileName) {
    if (UniqueModule module = LoadLibraryBesideModule(fileName))
        return module;
    return UniqueModule(LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
}

}  // namespace tev::gfx

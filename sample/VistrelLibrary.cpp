/*
 * Finds the built DLL, chooses the folder to run it from and looks up its exports. Without
 * companions that is the build's own bin folder; with them, a temporary folder holds copies of
 * everything and is deleted afterwards.
 */
#include "sample/VistrelLibrary.h"

#include <stdexcept>

namespace sample {
namespace {

namespace fs = std::filesystem;

constexpr char kLibraryName[] = "Vistrel.dll";

fs::path ProgramFolder() {
    // The buffer has room for the longest path Windows allows, and is then cut to the length
    // returned.
    std::wstring name(UNICODE_STRING_MAX_CHARS, L'\0');
    name.resize(GetModuleFileNameW(nullptr, name.data(), name.size()));
    return fs::path(name).parent_path();
}

}  // namespace

fs::path VistrelLibrary::BuildFolder() {
    // Climbs from the program's folder; a bare root has no relative path, which ends the search.
    for (fs::path folder = ProgramFolder(); folder.has_relative_path(); folder = folder.parent_path()) {
        if (fs::exists(folder / "bin" / kLibraryName))
            return folder;
    }
    throw std::runtime_error("bin/Vistrel.dll has not been built");
}

VistrelLibrary::Stage::Stage(const std::vector<std::string>& companions) : temporary_(!companions.empty()) {
    const fs::path build = BuildFolder();
    if (!temporary_) {
        folder = build / "bin";
        return;
    }
    static int stages = 0;
    // The process id and the counter keep stages apart, both between processes and within one, as
    // in vistrel-1234-1 and vistrel-1234-2.
    folder = fs::temp_directory_path() /
             ("vistrel-" + std::to_string(GetCurrentProcessId()) + '-' + std::to_string(++stages));
    // An earlier process with the same id may have left its folder behind.
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(build / "bin" / kLibraryName, folder);
    for (const std::string& companion : companions)
        fs::copy(build / "standins" / companion, folder);
}

VistrelLibrary::Stage::~Stage() {
    // The error code keeps remove_all from throwing out of a destructor, which would end the
    // program.
    std::error_code ignored;
    if (temporary_)
        fs::remove_all(folder, ignored);
}

// stage_ is declared before module_, so the folder is ready when the DLL loads, and the DLL is
// unloaded before its folder is deleted.
VistrelLibrary::VistrelLibrary(const std::vector<std::string>& companions)
    : stage_(companions), module_(LoadLibraryW((stage_.folder / kLibraryName).c_str())) {}

void* VistrelLibrary::Find(const char* name) const {
    if (!module_)
        throw std::runtime_error("Vistrel.dll does not load: error " + std::to_string(GetLastError()));
    const FARPROC address = GetProcAddress(Module(), name);
    if (!address)
        throw std::runtime_error(std::string("Vistrel.dll does not export ") + name);
    return reinterpret_cast<void*>(address);
}

}  // namespace sample

/*
 * Makes an exported function replaceable by leading it through a small jump whose target can be
 * changed at any time. Prepare finds the export, places a jump within reach of the module, and
 * points both the export table and the imports already resolved at it. This happens once for each
 * table entry; later calls just return the same target.
 */
#include "standins/platform/hooks/ExportHook.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <span>
#include <stdexcept>
#include <string>

#include "standins/platform/hooks/Modules.h"
#include "standins/platform/hooks/Patch.h"

namespace standins {
namespace {

struct Jump {
    uint8_t code[8] = {0xFF, 0x25, 2, 0, 0, 0};  // jmp [rip + 2], which is `target`
    // The jump instruction takes six bytes, and 2 more lead to offset 8, where this field lies.
    void* target = nullptr;
};

// An export table holds 32-bit offsets, so the jump must lie in the 4 GiB that follow the module's base.
Jump* MakeJumpAfter(HMODULE module) {
    constexpr size_t kGranularity = 0x10000;
    for (size_t offset = kGranularity; offset < UINT32_MAX; offset += kGranularity) {
        // VirtualAlloc returns null where the address is taken, so the search goes on to the next
        // 64 KiB step.
        if (void* page = VirtualAlloc(AtOffset<void>(module, offset), sizeof(Jump), MEM_RESERVE | MEM_COMMIT,
                                      PAGE_EXECUTE_READWRITE))
            return new (page) Jump;
    }
    throw std::bad_alloc();
}

// Returns the place of the function's offset, not the function, so that it can be overwritten.
// Names and ordinals run in parallel: if names[3] matches and ordinals[3] is 7, the offset is
// entry 7 of the function table.
DWORD* FindExportEntry(HMODULE module, const char* name) {
    const auto* exports = AtOffset<IMAGE_EXPORT_DIRECTORY>(
        module, HeaderOf(module).DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT].VirtualAddress);
    const auto* names = AtOffset<DWORD>(module, exports->AddressOfNames);
    const auto* ordinals = AtOffset<WORD>(module, exports->AddressOfNameOrdinals);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        if (std::strcmp(AtOffset<char>(module, names[i]), name) == 0)
            return AtOffset<DWORD>(module, exports->AddressOfFunctions) + ordinals[i];
    }
    return nullptr;
}

void RedirectProgramImports(const void* from, void* to) {
    HMODULE modules[512];
    DWORD bytes = 0;
    K32EnumProcessModules(GetCurrentProcess(), modules, sizeof(modules), &bytes);
    // The reported size is what all modules would need, which can exceed the array.
    for (HMODULE module : std::span(modules, std::min<size_t>(bytes, sizeof(modules)) / sizeof(HMODULE))) {
        if (!IsSystemModule(module))
            RedirectImports(module, from, to);
    }
}

}  // namespace

void*& ExportHook::Prepare(const wchar_t* library, const char* name) {
    static std::mutex mutex;
    static std::map<const DWORD*, Jump*> jumps;

    const std::lock_guard lock(mutex);
    const HMODULE module = LoadLibraryW(library);  // never freed: the jump outlives every hook
    DWORD* entry = module ? FindExportEntry(module, name) : nullptr;
    if (!entry)
        throw std::invalid_argument(std::string("No export to hook: ") + name);

    Jump*& jump = jumps[entry];
    if (!jump) {
        jump = MakeJumpAfter(module);
        // The lookup must come before the table is changed. After that it would return the jump
        // itself, which would then lead to itself forever.
        jump->target = reinterpret_cast<void*>(GetProcAddress(module, name));
        Overwrite(entry, static_cast<DWORD>(reinterpret_cast<BYTE*>(jump) - AtOffset<BYTE>(module, 0)));
        // Modules that are already loaded hold the old address in their imports and do not look at
        // the export table again.
        RedirectProgramImports(jump->target, jump);
    }
    return jump->target;
}

}  // namespace standins

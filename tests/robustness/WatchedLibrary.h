// Stands between the loaded DLL and what it imports, to count what it takes and to refuse it on request.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/util/Locks.h"
#include "standins/platform/hooks/Modules.h"

namespace test {

// Picks the Nth of a row of calls, made on any thread, to fail.
class Countdown {
public:
    // 1 is the next call.
    void Start(uint64_t n) {
        struck_ = nullptr;
        left_ = static_cast<int64_t>(n);
    }

    // Gives the name of the call that failed; null when there were fewer than N.
    const char* Stop() {
        left_ = 0;
        return struck_;
    }

    bool Strikes(const char* call) {
        if (--left_ != 0)
            return false;
        struck_ = call;
        return true;
    }

private:
    std::atomic<int64_t> left_ = 0;
    std::atomic<const char*> struck_ = nullptr;
};

// One library at a time, until it is unloaded.
class WatchedLibrary {
public:
    static void Watch(HMODULE library) {
        library_ = library;
        WatchHeap();
        WatchSystemCalls();
        AnswerDisplayQueriesFromMemory();
    }

    // Those taken since Watch, and not given back.
    static int64_t HeapBlocks() {
        const std::lock_guard lock(mutex_);
        return std::ssize(blocks_);
    }
    static size_t HeapBytes() {
        const std::lock_guard lock(mutex_);
        size_t bytes = 0;
        for (const auto& [block, size] : blocks_)
            bytes += size;
        return bytes;
    }
    static int64_t WindowContexts() { return windowContexts_; }

    static inline Countdown allocations;
    static inline Countdown systemCalls;  // those of GDI, USER and the kernel that make an object or move pixels

private:
    // The real function is named only to give the replacement its type.
    template <class Function>
    static void Redirect(const wchar_t* from, const char* name, Function* /*real*/,
                         std::type_identity_t<Function>* to) {
        standins::RedirectImports(library_, reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(from), name)),
                                  reinterpret_cast<void*>(to));
    }

#define REDIRECT(from, call, ...) Redirect(from, #call, call, [](auto... arguments) { return __VA_ARGS__; })
#define FAILABLE(from, call, failure) REDIRECT(from, call, systemCalls.Strikes(#call) ? failure : call(arguments...))

    static void WatchHeap() {
        REDIRECT(L"msvcrt.dll", malloc, allocations.Strikes("malloc") ? nullptr : Note(malloc(arguments...)));
        REDIRECT(L"msvcrt.dll", calloc, allocations.Strikes("calloc") ? nullptr : Note(calloc(arguments...)));
        REDIRECT(L"msvcrt.dll", realloc, allocations.Strikes("realloc") ? nullptr : Reallocate(arguments...));
        REDIRECT(L"msvcrt.dll", free, free(Forget(arguments...)));
    }

    static void WatchSystemCalls() {
        FAILABLE(L"gdi32.dll", BitBlt, FALSE);
        FAILABLE(L"gdi32.dll", CreateCompatibleDC, nullptr);
        FAILABLE(L"gdi32.dll", CreateDIBSection, nullptr);
        FAILABLE(L"gdi32.dll", GetDIBits, 0);
        FAILABLE(L"kernel32.dll", CreateEventA, nullptr);
        FAILABLE(L"kernel32.dll", CreateEventW, nullptr);
        FAILABLE(L"kernel32.dll", CreateThread, nullptr);
        FAILABLE(L"user32.dll", CreateWindowExA, nullptr);
        FAILABLE(L"user32.dll", RegisterClassExA, ATOM{});
        REDIRECT(L"user32.dll", GetDC, systemCalls.Strikes("GetDC") ? nullptr : Counted(GetDC(arguments...)));
        REDIRECT(L"user32.dll", ReleaseDC, --windowContexts_, ReleaseDC(arguments...));
    }

    // Wine walks its device tree for each, which would be a good part of a small session's cost.
    static void AnswerDisplayQueriesFromMemory() {
        REDIRECT(L"user32.dll", QueryDisplayConfig, QueryDisplays(arguments...));
    }

#undef FAILABLE
#undef REDIRECT

    static LONG QueryDisplays(UINT32 flags, UINT32* pathCount, DISPLAYCONFIG_PATH_INFO* paths, UINT32* modeCount,
                              DISPLAYCONFIG_MODE_INFO* modes, DISPLAYCONFIG_TOPOLOGY_ID* topology) {
        static std::vector<DISPLAYCONFIG_PATH_INFO> knownPaths;
        static std::vector<DISPLAYCONFIG_MODE_INFO> knownModes;
        if (knownPaths.empty()) {
            if (const LONG error = QueryDisplayConfig(flags, pathCount, paths, modeCount, modes, topology))
                return error;
            knownPaths.assign(paths, paths + *pathCount);
            knownModes.assign(modes, modes + *modeCount);
        }
        *pathCount = std::ranges::copy(knownPaths, paths).out - paths;
        *modeCount = std::ranges::copy(knownModes, modes).out - modes;
        return ERROR_SUCCESS;
    }

    static HDC Counted(HDC context) {
        windowContexts_ += context != nullptr;
        return context;
    }

    static void* Reallocate(void* block, size_t size) { return Note(realloc(Forget(block), size)); }

    static void* Note(void* block) {
        const std::lock_guard lock(mutex_);
        if (block)
            blocks_[block] = _msize(block);
        return block;
    }

    static void* Forget(void* block) {
        const std::lock_guard lock(mutex_);
        blocks_.erase(block);
        return block;
    }

    static inline HMODULE library_;
    static inline tev::gfx::Mutex mutex_;
    static inline std::unordered_map<void*, size_t> blocks_;
    static inline std::atomic<int64_t> windowContexts_;
};

}  // namespace test

// A block that the loaded DLL frees and that the host takes again at once, as a host that allocates may: what the DLL
// writes there afterwards shows, and what it reads there is the host's, not what the object held.
#pragma once

#include <windows.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "standins/platform/hooks/Modules.h"

namespace test {

// One at a time. The block is kept filled with kPoison, a byte that a lock taken in it and given back again rewrites,
// and freed when this object goes.
class KeptBlock {
public:
    static constexpr uint8_t kPoison = 0xFF;

    KeptBlock(HMODULE library, const void* block) : library_(library) {
        wanted_ = const_cast<void*>(block);
        standins::RedirectImports(library_, RealFree(), reinterpret_cast<void*>(&Free));
    }

    KeptBlock(const KeptBlock&) = delete;
    KeptBlock& operator=(const KeptBlock&) = delete;

    ~KeptBlock() {
        standins::RedirectImports(library_, reinterpret_cast<void*>(&Free), RealFree());
        wanted_ = nullptr;
        std::free(std::exchange(kept_, nullptr));
    }

    // Whether the DLL has freed it.
    bool Kept() const { return kept_ != nullptr; }

    // How many of its bytes the DLL has written since.
    size_t Changed() const {
        const auto* const bytes = static_cast<const uint8_t*>(kept_);
        return std::count_if(bytes, bytes + size_, [](uint8_t byte) { return byte != kPoison; });
    }

private:
    static void* RealFree() { return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"msvcrt.dll"), "free")); }

    // The DLL frees on several threads.
    static void Free(void* block) {
        void* wanted = block;
        if (!block || !wanted_.compare_exchange_strong(wanted, nullptr))
            return std::free(block);
        size_ = _msize(block);
        std::memset(block, kPoison, size_);
        kept_ = block;
    }

    HMODULE library_;
    static inline std::atomic<void*> wanted_ = nullptr;
    static inline void* kept_ = nullptr;
    static inline size_t size_ = 0;
};

}  // namespace test

// Replaces the program's operator new, so that a test can have an allocation fail as one does when memory runs out.
// Included by one file of a program.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace test {

// The thread whose next allocation fails.
inline std::atomic<DWORD> g_failingThread = 0;

inline void FailNextAllocation() {
    g_failingThread = GetCurrentThreadId();
}

}  // namespace test

void* operator new(size_t size) {
    DWORD thread = GetCurrentThreadId();
    if (test::g_failingThread.compare_exchange_strong(thread, 0))
        throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, size_t /*size*/) noexcept {
    std::free(block);
}

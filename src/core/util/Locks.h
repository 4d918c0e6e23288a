// Windows' own locks, for std::lock_guard and its kin. MinGW's standard mutexes allocate when they are first taken, so
// that taking one can throw, in a destructor too; and its recursive one never gives that memory or its event back.
#pragma once

#include <windows.h>

namespace tev::gfx {

class Mutex {
public:
    constexpr Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() noexcept { AcquireSRWLockExclusive(&lock_); }
    void unlock() noexcept { ReleaseSRWLockExclusive(&lock_); }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

class RecursiveMutex {
public:
    RecursiveMutex() noexcept { InitializeCriticalSection(&section_); }
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;
    ~RecursiveMutex() { DeleteCriticalSection(&section_); }

    void lock() noexcept { EnterCriticalSection(&section_); }
    bool try_lock() noexcept { return TryEnterCriticalSection(&section_); }
    void unlock() noexcept { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_ = {};
};

}  // namespace tev::gfx

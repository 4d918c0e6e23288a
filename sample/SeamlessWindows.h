#pragma once

#include <list>
#include <mutex>

#include "sample/WindowThread.h"
#include "vistrel/HostTables.h"

namespace sample {

// The seamless window list: for each application window of the session, a real top-level window.
class SeamlessWindows {
public:
    // `lock` is the one behind VORNLock.
    SeamlessWindows(WindowThread& windows, std::recursive_mutex& lock) : windows_(windows), lock_(lock) {}

    // For GfxRegisterSeamless.
    VornWindowInfo* const* Head() const { return &head_; }

    HWND Open(const RECT& sessionRect, const RECT& screenRect);
    void Move(HWND window, const RECT& sessionRect, const RECT& screenRect);
    void Close(HWND window);

    // Null for any other window.
    VornWindowInfo* Find(HWND window);

private:
    struct Entry {
        VornLocalWindow local;
        VornWindowInfo info;
    };

    void Relink();

    WindowThread& windows_;
    std::recursive_mutex& lock_;
    std::list<Entry> entries_;
    VornWindowInfo* head_ = nullptr;
    uint32_t lastHostId_ = 0;
};

}  // namespace sample

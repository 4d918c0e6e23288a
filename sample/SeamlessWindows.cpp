/*
 * Keeps real windows and the linked list of records that describes them in step. WindowThread does
 * the window work, while the records change under the shared lock, and Relink rebuilds the chain
 * whenever an entry comes or goes.
 */
#include "sample/SeamlessWindows.h"

namespace sample {

HWND SeamlessWindows::Open(const RECT& sessionRect, const RECT& screenRect) {
    const HWND window = windows_.Open(screenRect);
    const std::lock_guard lock(lock_);
    // The HDC is the window's own, and goes with it.
    Entry& entry = entries_.emplace_back(Entry{.local = {GetDC(window), window}});
    // The pointer to entry.local stays good because a std::list never moves its elements.
    entry.info = {.local = &entry.local, .screenRect = screenRect, .hostId = ++lastHostId_, .sessionRect = sessionRect};
    Relink();
    return window;
}

void SeamlessWindows::Move(HWND window, const RECT& sessionRect, const RECT& screenRect) {
    windows_.Move(window, screenRect);
    const std::lock_guard lock(lock_);
    if (VornWindowInfo* info = Find(window)) {
        info->sessionRect = sessionRect;
        info->screenRect = screenRect;
    }
}

// The record leaves the chain before its window is destroyed, and the lock is released before the
// wait for the window thread.
void SeamlessWindows::Close(HWND window) {
    {
        const std::lock_guard lock(lock_);
        entries_.remove_if([&](const Entry& entry) { return entry.local.hwnd == window; });
        Relink();
    }
    windows_.Close(window);
}

VornWindowInfo* SeamlessWindows::Find(HWND window) {
    // Move already holds this lock when it calls Find, which works because the mutex is recursive.
    const std::lock_guard lock(lock_);
    for (Entry& entry : entries_) {
        if (entry.local.hwnd == window)
            return &entry.info;
    }
    return nullptr;
}

void SeamlessWindows::Relink() {
    VornWindowInfo** link = &head_;
    for (Entry& entry : entries_) {
        *link = &entry.info;
        link = &entry.info.next;
    }
    *link = nullptr;
}

}  // namespace sample

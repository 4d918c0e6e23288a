// Records that a host's seamless window list may still hold when their windows are gone.
#pragma once

#include <array>

#include "sample/Host.h"

namespace test {

// Three records before the host's own: one of a window that the host has closed and not yet taken out of its list,
// one whose window handle is null, and one without its local record.
class GoneWindows {
public:
    // The closed window had the place `sessionRect` in the session; the others have it too.
    GoneWindows(sample::Host& host, const RECT& sessionRect, const RECT& screenRect) : host_(host) {
        const HWND window = host.seamless.Open(sessionRect, screenRect);
        records_[0] = *host.seamless.Find(window);
        closed_ = *records_[0].local;
        records_[0].local = &closed_;
        host.seamless.Close(window);
        records_[1] = {.local = &missing_, .screenRect = screenRect, .hostId = kFirstId, .sessionRect = sessionRect};
        records_[2] = {.screenRect = screenRect, .hostId = kFirstId + 1, .sessionRect = sessionRect};
    }

    GoneWindows(const GoneWindows&) = delete;
    GoneWindows& operator=(const GoneWindows&) = delete;

    // For GfxRegisterSeamless: these records, then those that the host's list holds now. Links again at each call,
    // since the host's list may have changed.
    VornWindowInfo* const* Head() {
        records_[0].next = &records_[1];
        records_[1].next = &records_[2];
        records_[2].next = *host_.seamless.Head();
        return &head_;
    }

    HWND ClosedWindow() const { return closed_.hwnd; }

private:
    // Far from those that the host gives, which count from 1.
    static constexpr uint32_t kFirstId = 0xFFFF0000;

    sample::Host& host_;
    VornLocalWindow closed_ = {};
    VornLocalWindow missing_ = {};
    std::array<VornWindowInfo, 3> records_ = {};
    VornWindowInfo* head_ = records_.data();
};

}  // namespace test

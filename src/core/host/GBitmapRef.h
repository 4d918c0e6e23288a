#pragma once

#include <windows.h>

#include "vistrel/HostTables.h"

namespace tev::gfx {

// A registration with a host bitmap, through which the host says, on any thread, that the bitmap is going away.
// A bitmap may have several, which may be undone in any order.
class GBitmapRef {
public:
    // Keeps the bitmap from going away for as long as it lives. Take it after any lock that the host might hold when
    // it frees the bitmap.
    class [[nodiscard]] Use {
    public:
        explicit Use(GBitmapRef& reference) : reference_(reference) { AcquireSRWLockShared(&reference_.inUse_); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        ~Use() { ReleaseSRWLockShared(&reference_.inUse_); }

        // Null once the bitmap is gone.
        HostBitmap* Get() const { return reference_.bitmap_; }

    private:
        GBitmapRef& reference_;
    };

    GBitmapRef() = default;
    GBitmapRef(const GBitmapRef&) = delete;
    GBitmapRef& operator=(const GBitmapRef&) = delete;
    ~GBitmapRef();

    // At most once; a null bitmap registers nothing.
    void Register(HostBitmap* bitmap);

    static void OnHostBitmapRelease(void* reference);

private:
    // Waits for every Use.
    void Detach();

    SRWLOCK inUse_ = SRWLOCK_INIT;
    HostBitmap* bitmap_ = nullptr;
};

}  // namespace tev::gfx

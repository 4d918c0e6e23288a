#pragma once

#include <shared_mutex>

#include "vistrel/HostTables.h"

namespace tev::gfx {

// A registration with a host bitmap, through which the host says, on any thread, that the bitmap is going away.
// Registrations form a chain that starts in the bitmap, and may be undone in any order.
class GBitmapRef {
public:
    // Keeps the bitmap from going away for as long as it lives. Take it after any lock that the host might hold when
    // it frees the bitmap.
    class [[nodiscard]] Use {
    public:
        explicit Use(GBitmapRef& reference) : lock_(reference.inUse_), bitmap_(reference.bitmap_) {}
        // Null once the bitmap is gone.
        HostBitmap* Get() const { return bitmap_; }

    private:
        std::shared_lock<std::shared_mutex> lock_;
        HostBitmap* bitmap_;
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
    void Unlink();

    std::shared_mutex inUse_;
    HostBitmap* bitmap_ = nullptr;
    void* previousReference_ = nullptr;
    HostBitmap::ReleaseCallback previousCallback_ = nullptr;
};

}  // namespace tev::gfx

#include "core/host/GBitmapRef.h"

#include <mutex>
#include <unordered_set>
#include <utility>

#include "core/util/Locks.h"

namespace tev::gfx {
namespace {

// Guards every chain. Recursive, because a release travels down the chain.
RecursiveMutex g_chainLock;

// The host may have read its callback's argument just before that registration was undone.
std::unordered_set<const void*> g_registered;

}  // namespace

GBitmapRef::~GBitmapRef() {
    const std::lock_guard lock(g_chainLock);
    if (g_registered.erase(this) > 0)
        Unlink();
}

void GBitmapRef::Register(HostBitmap* bitmap) {
    const std::lock_guard lock(g_chainLock);
    if (!bitmap || !g_registered.insert(this).second)
        return;
    bitmap_ = bitmap;
    previousReference_ = std::exchange(bitmap->reference, this);
    previousCallback_ = std::exchange(bitmap->onRelease, OnHostBitmapRelease);
}

void GBitmapRef::OnHostBitmapRelease(void* reference) {
    const std::lock_guard lock(g_chainLock);
    if (g_registered.erase(reference) == 0)
        return;
    auto& self = *static_cast<GBitmapRef*>(reference);
    if (self.previousCallback_)
        self.previousCallback_(self.previousReference_);
    self.Unlink();
    self.Detach();
}

void GBitmapRef::Detach() {
    AcquireSRWLockExclusive(&inUse_);
    bitmap_ = nullptr;
    ReleaseSRWLockExclusive(&inUse_);
}

void GBitmapRef::Unlink() {
    void** reference = &bitmap_->reference;
    HostBitmap::ReleaseCallback* callback = &bitmap_->onRelease;
    while (*reference != this) {
        // A link that is not ours cannot be followed; should it call back, this registration is no longer known.
        if (*callback != OnHostBitmapRelease)
            return;
        auto* later = static_cast<GBitmapRef*>(*reference);
        reference = &later->previousReference_;
        callback = &later->previousCallback_;
    }
    *reference = previousReference_;
    *callback = previousCallback_;
}

}  // namespace tev::gfx

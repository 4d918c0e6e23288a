#include "core/host/GBitmapRef.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/util/Locks.h"

namespace tev::gfx {
namespace {

// All registrations with one bitmap, oldest first, and what the bitmap held before them.
struct Chain {
    void* previousReference;
    HostBitmap::ReleaseCallback previousCallback;
    std::vector<GBitmapRef*> references;

    void Restore(HostBitmap& bitmap) const {
        bitmap.reference = previousReference;
        bitmap.onRelease = previousCallback;
    }
};

// Recursive, because the callback that was there before may release one of our objects.
RecursiveMutex g_chainLock;

// The host is given the key, not a registration: one of those may be undone just after the host has read it.
std::unordered_map<void*, Chain> g_chains;

}  // namespace

GBitmapRef::~GBitmapRef() {
    const std::lock_guard lock(g_chainLock);
    if (!bitmap_)
        return;
    Chain& chain = g_chains.at(bitmap_);
    std::erase(chain.references, this);
    // Behind a link that is not ours the chain stays, to pass the release on.
    if (chain.references.empty() && bitmap_->onRelease == OnHostBitmapRelease) {
        chain.Restore(*bitmap_);
        g_chains.erase(bitmap_);
    }
}

void GBitmapRef::Register(HostBitmap* bitmap) {
    const std::lock_guard lock(g_chainLock);
    if (!bitmap || bitmap_)
        return;
    if (const auto found = g_chains.find(bitmap); found != g_chains.end()) {
        found->second.references.push_back(this);
    } else {
        g_chains.emplace(bitmap, Chain{bitmap->reference, bitmap->onRelease, {this}});
        bitmap->reference = bitmap;
        bitmap->onRelease = OnHostBitmapRelease;
    }
    bitmap_ = bitmap;
}

void GBitmapRef::OnHostBitmapRelease(void* reference) {
    const std::lock_guard lock(g_chainLock);
    if (const auto found = g_chains.find(reference); found != g_chains.end() && found->second.previousCallback)
        found->second.previousCallback(found->second.previousReference);
    if (const auto released = g_chains.extract(reference)) {
        released.mapped().Restore(*static_cast<HostBitmap*>(reference));
        for (GBitmapRef* registration : released.mapped().references)
            registration->Detach();
    }
}

void GBitmapRef::Detach() {
    AcquireSRWLockExclusive(&inUse_);
    bitmap_ = nullptr;
    ReleaseSRWLockExclusive(&inUse_);
}

}  // namespace tev::gfx

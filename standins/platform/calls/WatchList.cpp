/*
 * Tracks watched objects by identity pointer, from Watch until a Release that leaves no
 * references. Watch redirects the Release of the object's method table here, so objects that share
 * the table come through as well, watched or not. The entries belong to the current State, while
 * the original methods are kept for good.
 */
#include "standins/platform/calls/WatchList.h"

#include <d3d11.h>

#include "standins/platform/calls/State.h"

namespace standins {
namespace {

using ReleaseMethod = ULONG (*)(IUnknown*);

ReleaseMethod& OriginalRelease(IUnknown* object) {
    static auto& byMethodTable = *new std::unordered_map<const void*, ReleaseMethod>;
    // A new key gets a null entry, and the reference to it stays good when the map grows, so Watch
    // can pass on its address.
    return byMethodTable[*reinterpret_cast<const void**>(object)];
}

// Every other interface of an object passes its references on to this one.
IUnknown* IdentityOf(IUnknown* object) {
    ComPtr<IUnknown> identity;
    object->QueryInterface(IID_PPV_ARGS(&identity));
    // The reference taken here ends on return, so the pointer holds only while the caller keeps
    // the object alive.
    return identity.Get();
}

}  // namespace

void WatchList::Watch(IUnknown* object, const char* madeBy) {
    IUnknown* identity = IdentityOf(object);
    TheState().hooks.Replace(identity, &IUnknown::Release, &Release, &OriginalRelease(identity));
    entries_.try_emplace(identity, Entry{madeBy});
}

ULONG WatchList::Release(IUnknown* object) {
    const GraphicsLock lock;
    const ULONG references = OriginalRelease(object)(object);
    // Only the address is used from here on, as the object is gone. The lock is still held, so no
    // other thread can watch a new object at that address before the old entry is erased.
    if (references == 0)
        TheState().objects.entries_.erase(object);
    return references;
}

std::map<std::string, int> WatchList::CountByMaker() const {
    std::map<std::string, int> counts;
    for (const auto& [object, entry] : entries_)
        ++counts[entry.madeBy];
    return counts;
}

void WatchList::MarkAllRemoved() {
    anyRemoved_ = true;
    for (auto& [object, entry] : entries_)
        entry.removed = true;
}

bool WatchList::IsOnRemovedDevice(IUnknown* object) const {
    if (!anyRemoved_ || !object)
        return false;
    // A context or texture counts by the device it belongs to, anything else by its own entry.
    // Objects first watched after MarkAllRemoved are not marked, so a new device works.
    ComPtr<ID3D11DeviceChild> child;
    ComPtr<ID3D11Device> device;
    if (SUCCEEDED(object->QueryInterface(IID_PPV_ARGS(&child))))
        child->GetDevice(&device);
    const auto entry = entries_.find(IdentityOf(device ? device.Get() : object));
    return entry != entries_.end() && entry->second.removed;
}

}  // namespace standins

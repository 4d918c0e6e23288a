#include "gpu/Resource11Tracker.h"

#include <algorithm>

namespace tev::gfx {

uint32_t Resource11Tracker::RegisterReleaseCallback(ReleaseCallback callback) {
    callbacks_.emplace(nextCallbackId_, std::move(callback));
    return nextCallbackId_++;
}

void Resource11Tracker::UnregisterReleaseCallback(uint32_t id) {
    callbacks_.erase(id);
    if (callbacks_.empty())
        filed_.clear();
}

void Resource11Tracker::AddResource(PendingSet& pending, ID3D11Resource* resource) const {
    const auto isResource = [&](const ComPtr<ID3D11Resource>& entry) { return entry.Get() == resource; };
    if (!callbacks_.empty() && std::none_of(pending.begin(), pending.end(), isResource))
        pending.emplace_back(resource);
}

void Resource11Tracker::TrackFenceValue(PendingSet& pending, uint64_t value) {
    if (!callbacks_.empty() && !pending.empty())
        filed_.emplace(value, std::move(pending));
    pending.clear();
}

void Resource11Tracker::NotifyRelease(ID3D11Resource* resource) const {
    for (const auto& [id, callback] : callbacks_)
        callback(resource);
}

void Resource11Tracker::ReleaseCompleted(uint64_t completedValue) {
    const auto end = filed_.upper_bound(completedValue);
    for (auto entry = filed_.begin(); entry != end; ++entry) {
        for (const ComPtr<ID3D11Resource>& resource : entry->second)
            NotifyRelease(resource.Get());
    }
    filed_.erase(filed_.begin(), end);
}

}  // namespace tev::gfx

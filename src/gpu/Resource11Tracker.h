#pragma once

#include <d3d11.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "core/util/Handles.h"

namespace tev::gfx {

// Tells the owners of Direct3D 11 resources when the GPU has finished with them. Remembers nothing while no owner
// listens. Shared by all frame buffers of a renderer.
class Resource11Tracker {
public:
    // Is told of every resource, and ignores those of other owners.
    using ReleaseCallback = std::function<void(ID3D11Resource*)>;
    // What one frame buffer's work has used since it last signalled. Each keeps its own, since another's signal says
    // nothing about work that is only recorded. The references keep an address from being reused while it is tracked.
    using PendingSet = std::vector<ComPtr<ID3D11Resource>>;

    uint32_t RegisterReleaseCallback(ReleaseCallback callback);
    void UnregisterReleaseCallback(uint32_t id);

    void AddResource(PendingSet& pending, ID3D11Resource* resource) const;
    // Files the set under the value that was signalled after its work, and empties it.
    void TrackFenceValue(PendingSet& pending, uint64_t value);
    void NotifyRelease(ID3D11Resource* resource) const;
    void ReleaseCompleted(uint64_t completedValue);

private:
    std::multimap<uint64_t, PendingSet> filed_;
    std::map<uint32_t, ReleaseCallback> callbacks_;
    uint32_t nextCallbackId_ = 1;
};

}  // namespace tev::gfx

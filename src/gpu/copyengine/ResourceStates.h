// Each kind of queue remembers the state in which its own commands last left a resource.
#pragma once

#include <d3d12.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace CopyEngine {

// One state to a subresource. Holds no reference: whoever releases a resource removes it first.
using ResourceStateCollection = std::unordered_map<ID3D12Resource*, std::vector<D3D12_RESOURCE_STATES>>;

struct Direct3D12SharedObjects {
    std::shared_ptr<ResourceStateCollection> direct;
    std::shared_ptr<ResourceStateCollection> compute;
    std::shared_ptr<ResourceStateCollection> copy;
};

struct QueueResourceStates {
    D3D12_RESOURCE_STATES direct;
    D3D12_RESOURCE_STATES compute;
    D3D12_RESOURCE_STATES copy;
};

constexpr QueueResourceStates GetDefaultResourceStates() {
    return {D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE, D3D12_RESOURCE_STATE_COPY_SOURCE};
}

constexpr QueueResourceStates OnEveryQueue(D3D12_RESOURCE_STATES state) {
    return {state, state, state};
}

struct TransitionRequest {
    ID3D12Resource* resource = nullptr;
    D3D12_RESOURCE_STATES state = D3D12_RESOURCE_STATE_COMMON;
    uint32_t subresource = 0;
};

}  // namespace CopyEngine

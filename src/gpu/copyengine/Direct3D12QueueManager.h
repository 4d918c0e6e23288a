#pragma once

#include <string>
#include <vector>

#include "gpu/copyengine/Direct3D11ContextFence.h"
#include "gpu/copyengine/Direct3D12Queue.h"

namespace CopyEngine {

// Whether the flags ask for the queue of that type.
constexpr bool HasQueue(CopyEngineBehaviour flags, D3D12_COMMAND_LIST_TYPE type) {
    using enum CopyEngineBehaviour;
    return (type == D3D12_COMMAND_LIST_TYPE_DIRECT && HasAll(flags, UseD3D12 | DirectQueue)) ||
           (type == D3D12_COMMAND_LIST_TYPE_COMPUTE && HasAll(flags, UseD3D12 | ComputeQueue)) ||
           (type == D3D12_COMMAND_LIST_TYPE_COPY && HasAll(flags, UseD3D12 | CopyQueue));
}

// The direct, compute and copy queues that the engines of one device share. Until Init has succeeded, everything
// fails. Every Wait is a wait on the GPU for all that the other side has recorded so far.
class Direct3D12QueueManager {
public:
    Direct3D12QueueManager() = default;
    // Finishes all work first.
    ~Direct3D12QueueManager();

    // Makes the queues that the flags ask for, or else the copy queue, and the state collections that are missing.
    HRESULT Init(const std::string& engineName, ID3D12Device* device, const D3DCommandSettings& settings,
                 const Direct3D12SharedObjects& states, CopyEngineBehaviour flags);
    bool IsInitialised() const { return !active_.empty(); }
    // One that is not ready when there is no queue of the type.
    Direct3D12Queue& GetCommandQueue(D3D12_COMMAND_LIST_TYPE type);
    const Direct3D12SharedObjects& GetSharedObjects() const { return states_; }

    // Does nothing for an option that only records.
    HRESULT ExecuteAll(CommandExecuteOption option);

    // The first waits on the GPU for all that the second has recorded so far. Nothing to do for one type.
    HRESULT QueueWait(D3D12_COMMAND_LIST_TYPE waiting, D3D12_COMMAND_LIST_TYPE signalling);
    HRESULT WaitCommandQueueExcept(D3D12_COMMAND_LIST_TYPE waiting);
    HRESULT WaitCommandQueueOn(D3D12_COMMAND_LIST_TYPE signalling);
    HRESULT WaitQueuesOnContext(Direct3D11ContextFence& context);
    HRESULT WaitContextOnQueues(Direct3D11ContextFence& context);

    void SetResourceState(ID3D12Resource* resource, uint32_t subresource, const QueueResourceStates& states);
    void RemoveResource(ID3D12Resource* resource);

private:
    static HRESULT QueueWait(Direct3D12Queue& waiting, Direct3D12Queue& signalling);
    template <class Step>
    HRESULT ForEachQueue(Step step);

    Direct3D12Queue direct_;
    Direct3D12Queue compute_;
    Direct3D12Queue copy_;
    Direct3D12Queue absent_;
    std::vector<Direct3D12Queue*> active_;
    Direct3D12SharedObjects states_;
};

}  // namespace CopyEngine

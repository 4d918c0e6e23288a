/*
 * Joins a queue's description to the timeline that runs its work. The description is kept as given
 * at creation, and its type decides which lists the queue takes and which counters it raises.
 * Lists, signals and waits all go to the one timeline, so fences can order this queue's work
 * against that of others.
 */
#pragma once

#include <memory>

#include "standins/platform/d3d12/CommandList12.h"
#include "standins/platform/gpu/Fence.h"

namespace standins {

// Checks commands when they are submitted, and leaves it to its timeline when they run.
class Queue12 : public Object12 {
public:
    Queue12(ComObject* device, const D3D12_COMMAND_QUEUE_DESC& desc);

    using Object12::Device;
    D3D12_COMMAND_LIST_TYPE Type() const { return desc_.Type; }
    Timeline& GetTimeline() { return *timeline_; }

private:
    static const MethodTable& Methods();

    void ExecuteCommandLists(UINT count, ID3D12CommandList* const* lists);
    HRESULT Signal(ID3D12Fence* fence, UINT64 value) { return Queue(&Fence::SignalFrom, fence, value); }
    HRESULT Wait(ID3D12Fence* fence, UINT64 value) { return Queue(&Fence::HoldUp, fence, value); }
    D3D12_COMMAND_QUEUE_DESC* GetDesc(D3D12_COMMAND_QUEUE_DESC* desc) { return &(*desc = desc_); }

    HRESULT Queue(HRESULT (Fence::*operation)(Timeline&, uint64_t), ID3D12Fence* fence, UINT64 value);
    QueueCounters& Counts() const;

    D3D12_COMMAND_QUEUE_DESC desc_;
    std::shared_ptr<Timeline> timeline_;
};

}  // namespace standins

#pragma once

#include <d3d12.h>

#include <memory>

#include "standins/platform/d3d12/Storage12.h"

namespace standins {

// One ID3D12Resource as the GPU sees it, with Windows' rules for its states. They are applied in the order of
// submission, so a wrong state is never excused by a fault: whatever failed, the program knows what it submitted. A
// command list holds this, and not the resource, so that a resource that is released too early is noticed.
class ResourceUsage {
public:
    ResourceUsage(std::shared_ptr<Storage12> resourceStorage, D3D12_HEAP_TYPE heapType, D3D12_RESOURCE_STATES state);

    void Transition(const Timeline& queue, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after);
    void Use(const Timeline& queue, D3D12_RESOURCE_STATES needed, const RECT& area, Access access);

    // At the end of every ExecuteCommandLists that has used the resource.
    void Decay(D3D12_COMMAND_LIST_TYPE queueType);

    void NoteRelease();

    const std::shared_ptr<Storage12> storage;
    const D3D12_HEAP_TYPE heap;

    // For a back buffer: the only queue that may write it, and whether it is the buffer's turn.
    const Timeline* presentQueue = nullptr;
    bool isCurrentBackBuffer = false;
    std::shared_ptr<void> windowClaim;

private:
    bool IsStateless() const;
    bool CanBePromotedTo(D3D12_RESOURCE_STATES state) const;
    void NoteSubmission(const Timeline& queue);

    D3D12_RESOURCE_STATES state_;
    bool promoted_ = false;
    bool released_ = false;
    Clock lastUses_;
};

}  // namespace standins

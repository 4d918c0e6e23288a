/*
 * Follows a resource's state as queues receive its commands, applying Direct3D's rules of
 * promotion and decay. Transition and Use run for each command at submission, and Decay runs at
 * the end of the call. Each use also notes the queue's time, which NoteRelease compares with what
 * the CPU has waited for.
 */
#include "standins/platform/d3d12/ResourceUsage.h"

#include <string>
#include <utility>

#include "standins/platform/calls/Call.h"

namespace standins {
namespace {

std::string NameOf(D3D12_RESOURCE_STATES state) {
    switch (state) {
        case D3D12_RESOURCE_STATE_COMMON:
            return "COMMON";
        case D3D12_RESOURCE_STATE_RENDER_TARGET:
            return "RENDER_TARGET";
        case D3D12_RESOURCE_STATE_COPY_DEST:
            return "COPY_DEST";
        case D3D12_RESOURCE_STATE_COPY_SOURCE:
            return "COPY_SOURCE";
        // Other states and combinations appear as a decimal number: GENERIC_READ, 0xAC3, reads
        // 2755.
        default:
            return std::to_string(state);
    }
}

}  // namespace

ResourceUsage::ResourceUsage(std::shared_ptr<Storage12> resourceStorage, D3D12_HEAP_TYPE heapType,
                             D3D12_RESOURCE_STATES state)
    : storage(std::move(resourceStorage)), heap(heapType), state_(state) {}

void ResourceUsage::Transition(const Timeline& queue, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after) {
    NoteSubmission(queue);
    // A barrier may start from a state that COMMON could be promoted to. For an ordinary texture
    // in COMMON, COPY_DEST passes and RENDER_TARGET does not. The new state is taken on even after
    // a mismatch, so the next barrier is judged by what this one declared.
    if (state_ != before && !CanBePromotedTo(before))
        Misuse("a barrier on " + std::string(queue.Name()) + " starts from " + NameOf(before) + ", but the state is " +
               NameOf(state_));
    state_ = after;
    promoted_ = false;
}

void ResourceUsage::Use(const Timeline& queue, D3D12_RESOURCE_STATES needed, const RECT& area, Access access) {
    NoteSubmission(queue);
    if (needed != D3D12_RESOURCE_STATE_COMMON && CanBePromotedTo(needed)) {
        state_ = needed;
        promoted_ = true;
    }
    // One shared bit is enough, so an upload buffer in GENERIC_READ serves as COPY_SOURCE. COMMON
    // is zero and has no bits, hence the separate test for equality.
    if (state_ != needed && !(state_ & needed))
        Misuse(std::string(queue.Name()) + " needs a resource in " + NameOf(needed) + ", but it is in " +
               NameOf(state_));
    if (presentQueue && access == Access::Write && (presentQueue != &queue || !isCurrentBackBuffer))
        Hazard("only the current back buffer can be written, and only on its swap chain's queue");
    if (!storage->IsBuffer())
        storage->Accesses().Note(queue, area, access);
}

void ResourceUsage::Decay(D3D12_COMMAND_LIST_TYPE queueType) {
    // A texture promoted to COPY_SOURCE on a direct queue returns to COMMON, but one brought there
    // by a barrier stays, as Transition clears promoted_. After a copy queue, both return.
    const bool promotedForReading = promoted_ && state_ == D3D12_RESOURCE_STATE_COPY_SOURCE;
    if (heap == D3D12_HEAP_TYPE_DEFAULT &&
        (IsStateless() || queueType == D3D12_COMMAND_LIST_TYPE_COPY || promotedForReading))
        state_ = D3D12_RESOURCE_STATE_COMMON;
}

void ResourceUsage::NoteRelease() {
    released_ = true;
    // Given up here because commands may keep this object alive long after the release.
    windowClaim.reset();
    if (!CpuClock().Covers(lastUses_))
        Hazard("a Direct3D 12 resource is released while the GPU may still use it");
}

bool ResourceUsage::IsStateless() const {
    return storage->IsBuffer() || (storage->Desc().Flags & D3D12_RESOURCE_FLAG_ALLOW_SIMULTANEOUS_ACCESS);
}

bool ResourceUsage::CanBePromotedTo(D3D12_RESOURCE_STATES state) const {
    return state_ == D3D12_RESOURCE_STATE_COMMON &&
           (IsStateless() || state == D3D12_RESOURCE_STATE_COPY_SOURCE || state == D3D12_RESOURCE_STATE_COPY_DEST);
}

void ResourceUsage::NoteSubmission(const Timeline& queue) {
    if (released_)
        Hazard("a command list uses a resource that has been released");
    lastUses_.Add(queue.Now());
}

}  // namespace standins

/*
 * Runs a direct, a compute and a copy queue side by side and orders their work among themselves
 * and against a Direct3D 11 context. Init starts the queues that the flags ask for and lists them
 * in `active_`, which the operations on several queues walk through. Ordering takes two steps:
 * GetFenceSync submits one side's commands and yields a point, then the other side waits for that
 * point on the GPU. Each queue has its own table of resource states.
 */
#include "gpu/copyengine/Direct3D12QueueManager.h"

#include <utility>

#include "core/util/Edge.h"
#include "gpu/copyengine/Diagnostics.h"

namespace CopyEngine {
namespace {

// Null when there is no memory for it.
std::shared_ptr<ResourceStateCollection> CreateSharedResourcesStateCollection(const std::string& engineName) {
    try {
        // Caught here so that Init reports the lack of memory as E_FAIL instead of throwing.
        return std::make_shared<ResourceStateCollection>();
    } catch (const std::exception& error) {
        TRACE_ERROR("CreateSharedResourcesStateCollection", engineName, error.what());
        return nullptr;
    }
}

}  // namespace

HRESULT Direct3D12QueueManager::QueueWait(D3D12_COMMAND_LIST_TYPE waiting, D3D12_COMMAND_LIST_TYPE signalling) {
    return QueueWait(GetCommandQueue(waiting), GetCommandQueue(signalling));
}

// A queue that is not ready fails either way.
HRESULT Direct3D12QueueManager::QueueWait(Direct3D12Queue& waiting, Direct3D12Queue& signalling) {
    // A queue already runs its work in order. The test also lets WaitCommandQueueExcept and
    // WaitCommandQueueOn pass over the queue they are about.
    if (&waiting == &signalling)
        return S_OK;
    FenceSync point;
    const HRESULT result = signalling.GetFenceSync(point, false);
    // An empty point means that the other queue has no unfinished work, so no wait is added.
    return FAILED(result) || !point.fence ? result : waiting.WaitCommandQueue(point, false);
}

// Ends at the first failure.
template <class Step>
HRESULT Direct3D12QueueManager::ForEachQueue(Step step) {
    if (!IsInitialised())
        return E_FAIL;
    for (Direct3D12Queue* queue : active_) {
        if (const HRESULT result = step(*queue); FAILED(result))
            return result;
    }
    return S_OK;
}

Direct3D12QueueManager::~Direct3D12QueueManager() {
    // Walks the queues directly because ForEachQueue would stop at the first failure. Each flush
    // waits, so that allocators and resources are not released under a running GPU.
    tev::gfx::Guarded("~Direct3D12QueueManager", [&] {
        // One queue's failure is no reason to free the lists of another while they run.
        for (Direct3D12Queue* queue : active_)
            queue->Flush(CommandExecuteOption::ExecuteAndWait);
    });
}

HRESULT Direct3D12QueueManager::Init(const std::string& engineName, ID3D12Device* device,
                                     const D3DCommandSettings& settings, const Direct3D12SharedObjects& states,
                                     CopyEngineBehaviour flags) {
    if (IsInitialised())
        return S_OK;
    states_ = states;
    // Collected apart and moved to `active_` only when every wanted queue has started, so a failed
    // Init does not leave a partial set there.
    std::vector<Direct3D12Queue*> made;
    for (const auto& [type, collection] : {std::pair{D3D12_COMMAND_LIST_TYPE_DIRECT, &states_.direct},
                                           std::pair{D3D12_COMMAND_LIST_TYPE_COMPUTE, &states_.compute},
                                           std::pair{D3D12_COMMAND_LIST_TYPE_COPY, &states_.copy}}) {
        // Works only because the copy queue comes last in the loop. With compute alone requested,
        // only compute starts; with no queue requested, the copy queue starts anyway.
        const bool lastResort = type == D3D12_COMMAND_LIST_TYPE_COPY && made.empty();
        if (!HasQueue(flags, type) && !lastResort)
            continue;
        // A table supplied by the caller is used as it is. A missing one is created and stored
        // through the pointer into `states_`.
        if (!*collection && !(*collection = CreateSharedResourcesStateCollection(engineName)))
            return E_FAIL;
        Direct3D12Queue& queue = GetCommandQueue(type);
        if (const HRESULT result = queue.Init(engineName, device, settings, *collection, type); FAILED(result))
            return result;
        made.push_back(&queue);
    }
    active_ = std::move(made);
    return S_OK;
}

Direct3D12Queue& Direct3D12QueueManager::GetCommandQueue(D3D12_COMMAND_LIST_TYPE type) {
    switch (type) {
        case D3D12_COMMAND_LIST_TYPE_DIRECT:
            return direct_;
        case D3D12_COMMAND_LIST_TYPE_COMPUTE:
            return compute_;
        case D3D12_COMMAND_LIST_TYPE_COPY:
            return copy_;
        default:
            // Init never starts this queue, so a call for an unknown type gets E_FAIL from it and
            // callers need no null check.
            return absent_;
    }
}

HRESULT Direct3D12QueueManager::ExecuteAll(CommandExecuteOption option) {
    using enum CommandExecuteOption;
    // The remaining options submit nothing here, not even from a queue that is over its command
    // limit.
    if (option != Execute && option != ExecuteAndWait)
        return IsInitialised() ? S_OK : E_FAIL;
    // All are submitted before any is waited for, so that they run side by side.
    const HRESULT result = ForEachQueue([](Direct3D12Queue& queue) { return queue.Flush(Execute); });
    // A failed submission ends the call before any waiting, even for queues that were already
    // submitted.
    if (FAILED(result) || option == Execute)
        return result;
    return ForEachQueue([](Direct3D12Queue& queue) { return queue.Flush(ExecuteAndWait); });
}

// Submits what the other active queues have recorded, then holds the given one back on the GPU
// until they are done. The CPU does not wait.
HRESULT Direct3D12QueueManager::WaitCommandQueueExcept(D3D12_COMMAND_LIST_TYPE waiting) {
    return ForEachQueue([&](Direct3D12Queue& other) { return QueueWait(GetCommandQueue(waiting), other); });
}

// The reverse: the active queues wait for the given one. Its commands are submitted on the first
// pass; later passes find nothing new to submit.
HRESULT Direct3D12QueueManager::WaitCommandQueueOn(D3D12_COMMAND_LIST_TYPE signalling) {
    return ForEachQueue([&](Direct3D12Queue& other) { return QueueWait(other, GetCommandQueue(signalling)); });
}

HRESULT Direct3D12QueueManager::WaitQueuesOnContext(Direct3D11ContextFence& context) {
    FenceSync point;
    // Signalled once, outside the loop, so that all queues wait for the same point of the context.
    if (const HRESULT result = IsInitialised() ? context.SignalCommandQueue(point, true) : E_FAIL; FAILED(result))
        return result;
    return ForEachQueue([&](Direct3D12Queue& queue) { return queue.WaitCommandQueue(point, true); });
}

HRESULT Direct3D12QueueManager::WaitContextOnQueues(Direct3D11ContextFence& context) {
    return ForEachQueue([&](Direct3D12Queue& queue) {
        // Each queue has its own fence, so the context needs a separate wait for each one with
        // unfinished work. The handle is requested because Direct3D 11 cannot use the Direct3D 12
        // fence directly.
        FenceSync point;
        const HRESULT result = queue.GetFenceSync(point, true);
        return FAILED(result) || !point.fence ? result : context.WaitCommandQueue(point);
    });
}

void Direct3D12QueueManager::SetResourceState(ID3D12Resource* resource, uint32_t subresource,
                                              const QueueResourceStates& states) {
    // Goes to all three queues, started or not; one without a table ignores the call.
    direct_.SetResourceState(resource, subresource, states.direct);
    compute_.SetResourceState(resource, subresource, states.compute);
    copy_.SetResourceState(resource, subresource, states.copy);
}

void Direct3D12QueueManager::RemoveResource(ID3D12Resource* resource) {
    for (Direct3D12Queue* queue : active_)
        queue->RemoveResource(resource);
}

}  // namespace CopyEngine

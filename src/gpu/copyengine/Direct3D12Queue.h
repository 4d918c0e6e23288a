#pragma once

#include <d3d12.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <list>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "gpu/copyengine/Direct3D12QueueFence.h"
#include "gpu/copyengine/ResourceStates.h"
#include "vistrel/VistrelContext.h"

namespace CopyEngine {

// A command queue with its pool of command lists. Commands gather in the current list until an execute option, or
// somebody who must wait for them, submits it. A queue that is not ready answers E_FAIL.
class Direct3D12Queue {
public:
    using CompletionCallback = std::function<void(ID3D12Resource*)>;

    Direct3D12Queue() = default;
    Direct3D12Queue(const Direct3D12Queue&) = delete;
    Direct3D12Queue& operator=(const Direct3D12Queue&) = delete;

    HRESULT Init(const std::string& engineName, ID3D12Device* device, const D3DCommandSettings& settings,
                 std::shared_ptr<ResourceStateCollection> states, D3D12_COMMAND_LIST_TYPE type);
    bool IsReady() const { return fence_.IsValid(); }
    ID3D12CommandQueue* Get() const { return queue_.Get(); }
    // The lists that the GPU has been given. A flush can fail after it has given one.
    uint64_t GetSubmissionCount() const { return submissions_; }
    size_t GetCommandListCount() const { return pool_.size(); }

    HRESULT CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION& destination, uint32_t x, uint32_t y,
                              const D3D12_TEXTURE_COPY_LOCATION& source, const D3D12_BOX& box);
    // On the direct queue only.
    HRESULT ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE view, const std::array<float, 4>& color,
                                  std::span<const RECT> rects, CommandExecuteOption option, ID3D12Resource* target,
                                  bool transition);
    // Records the barriers that are needed, all or none, and flushes if there were any. One request to a subresource.
    HRESULT TransitionState(std::initializer_list<TransitionRequest> requests, CommandExecuteOption option);
    HRESULT Flush(CommandExecuteOption option);

    bool HasUnsubmittedCommands() const { return queuedCommands_ > 0; }
    // Another way to carry out the commands recorded since the last call. If their list cannot be closed, its
    // substitutes run in order, and may use this queue. Where they cover all its commands, the submission succeeds.
    void AddSubstitute(std::function<bool()> substitute);
    void DropSubstitutes();

    // Waits on the CPU also for what others have put on the queue, such as a swap chain's presents.
    HRESULT WaitUntilIdle();

    // Submits what is recorded and gives the point after it; an empty one when all work is known to be finished.
    HRESULT GetFenceSync(FenceSync& point, bool share);
    // What is submitted from now on starts after the point.
    HRESULT WaitCommandQueue(const FenceSync& point, bool openShared) {
        return fence_.WaitCommandQueue(point, openShared);
    }

    // Drops what was known of higher subresources.
    void SetResourceState(ID3D12Resource* resource, uint32_t subresource, D3D12_RESOURCE_STATES state);
    void RemoveResource(ID3D12Resource* resource);

    // The callback is told each resource of a list that is found finished, from inside a call to this queue, and must
    // not record on it. The id is 0 for a queue that is not ready.
    uint32_t AddCompletionCallback(CompletionCallback callback);
    void RemoveCompletionCallback(uint32_t id) { callbacks_.erase(id); }

private:
    struct CommandList {
        enum class State { Idle, Recording, Executed };

        ComPtr<ID3D12CommandAllocator> allocator;
        ComPtr<ID3D12GraphicsCommandList> list;
        State state = State::Idle;
        uint64_t fenceValue = 0;                        // 0 until a signal has followed its submission
        std::vector<ComPtr<ID3D12Resource>> resources;  // a list itself keeps nothing alive
    };

    HRESULT CheckQueueType(D3D12_COMMAND_LIST_TYPE type) const;
    HRESULT CreateCommandQueue();
    HRESULT CreateCommandAllocatorAndList();
    HRESULT CreateCommandList(CommandList& made);
    HRESULT CreateFence();
    // Makes sure that a list is recording.
    HRESULT ResetCommandAllocatorAndList();
    HRESULT ResetCommandAllocatorAndListImpl(CommandList& list);
    HRESULT FindCommandList(CommandList*& found);
    CommandList* FindIdleList();
    // Appends the barrier that the request needs, if any. The new state is not yet remembered.
    HRESULT TransitionStateGenerate(const TransitionRequest& request,
                                    std::vector<D3D12_RESOURCE_BARRIER>& barriers) const;
    void AddResourceToCommandList(ID3D12Resource* resource);
    void NoteTransitions(std::span<const D3D12_RESOURCE_BARRIER> barriers);
    void PutBackStates();
    void ForgetTransitions(ID3D12Resource* resource);
    HRESULT ExecuteCommandLists();
    HRESULT CloseAndExecute();
    HRESULT Abandon(CommandList& list, HRESULT failure);
    HRESULT Signal();
    HRESULT WaitExecutionCompletion();
    HRESULT WaitExecutionCompletionOnCurrentFence();
    void ReleaseCompleted(uint64_t completed);
    void Release(CommandList& list);

    std::string name_;
    D3DCommandSettings settings_;
    D3D12_COMMAND_LIST_TYPE type_ = D3D12_COMMAND_LIST_TYPE_DIRECT;
    ComPtr<ID3D12Device> device_;
    ComPtr<ID3D12CommandQueue> queue_;
    Direct3D12QueueFence fence_;
    std::shared_ptr<ResourceStateCollection> states_;
    std::list<CommandList> pool_;
    // Each state that the recording list's barriers changed: as they found it, and as they left it.
    std::vector<D3D12_RESOURCE_TRANSITION_BARRIER> transitioned_;
    bool mayGrow_ = true;
    CommandList* recording_ = nullptr;
    uint32_t queuedCommands_ = 0;
    std::vector<std::function<bool()>> substitutes_;
    uint32_t substitutedCommands_ = 0;
    uint64_t submissions_ = 0;
    SIZE_T boundView_ = 0;
    bool signalDue_ = false;  // work was submitted that `lastSignal_` does not cover
    FenceSync lastSignal_;
    uint64_t completedValue_ = 0;
    std::map<uint32_t, CompletionCallback> callbacks_;
    uint32_t nextCallbackId_ = 1;
};

}  // namespace CopyEngine

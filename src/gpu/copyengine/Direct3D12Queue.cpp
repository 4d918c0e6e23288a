/*
 * Records copies, clears and barriers into one open command list, submits it to a Direct3D 12
 * queue and reuses it once the GPU is done with it. Recording calls first go through
 * ResetCommandAllocatorAndList, which finds an idle list; Flush closes and submits it, Signal
 * stamps it with a fence value, and ReleaseCompleted makes it idle again when that value is
 * reached. Init must have succeeded first. The table of resource states is updated when a barrier
 * is recorded, not when it runs, so a list that fails to close has its changes put back.
 */
#include "gpu/copyengine/Direct3D12Queue.h"

#include <algorithm>

#include "gpu/copyengine/Diagnostics.h"

namespace CopyEngine {
namespace {

constexpr uint32_t kRemarkableCommandCount = 1000;

const char* NameSuffix(D3D12_COMMAND_LIST_TYPE type) {
    if (type == D3D12_COMMAND_LIST_TYPE_DIRECT)
        return "_DirectQueue";
    // Every other type gets the copy suffix, also one that CheckQueueType is about to refuse,
    // because Init builds the name first so that the trace can carry it.
    return type == D3D12_COMMAND_LIST_TYPE_COMPUTE ? "_ComputeQueue" : "_CopyQueue";
}

}  // namespace

HRESULT Direct3D12Queue::Init(const std::string& engineName, ID3D12Device* device, const D3DCommandSettings& settings,
                              std::shared_ptr<ResourceStateCollection> states, D3D12_COMMAND_LIST_TYPE type) {
    // Readiness hangs on the fence, which is made last. So a second call after success changes
    // nothing, whatever its arguments, while one after a failure goes through all the steps again.
    if (IsReady())
        return S_OK;
    if (!device || !states)
        return Traced("Init", engineName, E_INVALIDARG);
    name_ = engineName + NameSuffix(type);
    settings_ = settings;
    type_ = type;
    device_ = device;
    states_ = std::move(states);

    HRESULT result = CheckQueueType(type);
    if (SUCCEEDED(result))
        result = CreateCommandQueue();
    if (SUCCEEDED(result))
        result = CreateCommandAllocatorAndList();
    // Must stay the last step: once the fence exists, IsReady is true and the other methods use
    // the queue and pool without further checks.
    return FAILED(result) ? result : CreateFence();
}

HRESULT Direct3D12Queue::CheckQueueType(D3D12_COMMAND_LIST_TYPE type) const {
    const bool known = type == D3D12_COMMAND_LIST_TYPE_DIRECT || type == D3D12_COMMAND_LIST_TYPE_COMPUTE ||
                       type == D3D12_COMMAND_LIST_TYPE_COPY;
    if (!known)
        return Traced("CheckQueueType", name_, E_INVALIDARG);
    TRACE_INFO("CheckQueueType", name_, type);
    return S_OK;
}

HRESULT Direct3D12Queue::CreateCommandQueue() {
    // Turning the GPU timeout off lets a long batch run without the system resetting the device
    // for it.
    const D3D12_COMMAND_QUEUE_DESC desc = {type_, D3D12_COMMAND_QUEUE_PRIORITY_NORMAL,
                                           D3D12_COMMAND_QUEUE_FLAG_DISABLE_GPU_TIMEOUT, 0};
    const HRESULT result = device_->CreateCommandQueue(&desc, IID_PPV_ARGS(queue_.ReleaseAndGetAddressOf()));
    if (SUCCEEDED(result))
        SetDebugName(*queue_.Get(), name_);
    return Traced("CreateCommandQueue", name_, result);
}

// The pair is built in a local and enters the pool only when both halves exist, so a failure
// leaves the pool as it was.
HRESULT Direct3D12Queue::CreateCommandAllocatorAndList() {
    CommandList made;
    if (const HRESULT result = device_->CreateCommandAllocator(type_, IID_PPV_ARGS(&made.allocator)); FAILED(result))
        return Traced("CreateCommandAllocatorAndList", name_, result);
    if (const HRESULT result = CreateCommandList(made); FAILED(result))
        return result;
    SetDebugName(*made.allocator.Get(), name_);
    // Numbered by the pool size before the insertion, so the first list ends in "_0". The number
    // is no key: if a list is abandoned, a later one can get a number that is still in use.
    SetDebugName(*made.list.Get(), name_ + "_" + std::to_string(pool_.size()));
    pool_.push_back(std::move(made));
    return S_OK;
}

HRESULT Direct3D12Queue::CreateFence() {
    return queue_ ? fence_.Create(name_, device_.Get(), queue_.Get()) : Traced("CreateFence", name_, E_FAIL);
}

// A new list is open, and an idle one must be closed.
HRESULT Direct3D12Queue::CreateCommandList(CommandList& made) {
    const HRESULT result =
        device_->CreateCommandList(0, type_, made.allocator.Get(), nullptr, IID_PPV_ARGS(&made.list));
    return Traced("CreateCommandList", name_, FAILED(result) ? result : made.list->Close());
}

// After S_OK `recording_` is not null, and callers dereference it without a check. A list that is
// already recording is kept, which is how commands from several calls end up in one submission.
HRESULT Direct3D12Queue::ResetCommandAllocatorAndList() {
    if (recording_)
        return S_OK;
    if (!IsReady())
        return Traced("ResetCommandAllocatorAndList", name_, E_FAIL);
    CommandList* next = nullptr;
    const HRESULT result = FindCommandList(next);
    return FAILED(result) ? result : ResetCommandAllocatorAndListImpl(*next);
}

// Takes only an idle list, since an allocator may not be reset while the GPU still runs commands
// stored in it. On failure `recording_` stays null and the list stays idle.
HRESULT Direct3D12Queue::ResetCommandAllocatorAndListImpl(CommandList& list) {
    constexpr char kName[] = "ResetCommandAllocatorAndListImpl";
    if (const HRESULT result = list.allocator->Reset(); FAILED(result))
        return Traced(kName, name_, result, "%s (%s) :: Failed to reset ca, hr = 0x%x.\n");
    if (const HRESULT result = list.list->Reset(list.allocator.Get(), nullptr); FAILED(result))
        return Traced(kName, name_, result, "%s (%s) :: Failed to reset cl, hr = 0x%x.\n");
    list.state = CommandList::State::Recording;
    recording_ = &list;
    // A reset list has no render target bound, so the next clear must bind its view again. 0
    // matches no real view, because ClearRenderTargetView refuses it.
    boundView_ = 0;
    return S_OK;
}

// The pointer stays good while other lists are added or removed, since the pool is a std::list.
// `recording_` relies on that too.
Direct3D12Queue::CommandList* Direct3D12Queue::FindIdleList() {
    const auto idle = std::ranges::find(pool_, CommandList::State::Idle, &CommandList::state);
    return idle == pool_.end() ? nullptr : &*idle;
}

// Tries the cheap way first: collect what the GPU has finished and take an idle list. Failing
// that, it waits for all submitted work and may also enlarge the pool, so that the next shortage
// comes later. With two busy lists and a limit of 3, it waits, adds a third and returns the first
// idle one.
HRESULT Direct3D12Queue::FindCommandList(CommandList*& found) {
    constexpr char kName[] = "FindCommandList";
    ReleaseCompleted(fence_.GetCompletedValue());
    found = FindIdleList();
    if (found)
        return S_OK;

    const auto total = static_cast<uint32_t>(pool_.size());
    const uint32_t limit = settings_.maxCommandLists;
    TRACE_INFO(kName, name_, total, limit);
    DebugLog(
        "%s (%s) :: could not find an existing command list. wait on the CPU side for GPU operation to be completed. "
        "total %d, max %d.\n",
        kName, name_.c_str(), total, limit);
    if (const HRESULT result = WaitExecutionCompletionOnCurrentFence(); FAILED(result))
        return result;
    // An empty pool, as after its last list was abandoned, gets a list whatever the limit or
    // `mayGrow_` says. Otherwise one failed creation stops further growth.
    if (total == 0 || (mayGrow_ && total < limit)) {
        DebugLog("%s (%s) :: Adding new command list. total %d, max %d.\n", kName, name_.c_str(), total, limit);
        mayGrow_ = SUCCEEDED(CreateCommandAllocatorAndList());
    }
    // Looked up afresh because the wait may have freed lists. A failed creation therefore does not
    // fail the call as long as some list is idle.
    found = FindIdleList();
    return found ? S_OK : Traced(kName, name_, E_FAIL);
}

void Direct3D12Queue::AddResourceToCommandList(ID3D12Resource* resource) {
    // From the back: a run of commands mostly names the same few.
    auto& noted = recording_->resources;
    // Null is skipped, so a clear may come without a target. The reference taken here lasts until
    // Release, which keeps the resource alive while the GPU uses it.
    if (resource && std::none_of(noted.rbegin(), noted.rend(), [&](const auto& r) { return r.Get() == resource; }))
        noted.emplace_back(resource);
}

// Neither flushes nor changes states: the caller brings both resources into copy states beforehand
// and calls Flush afterwards.
HRESULT Direct3D12Queue::CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION& destination, uint32_t x, uint32_t y,
                                           const D3D12_TEXTURE_COPY_LOCATION& source, const D3D12_BOX& box) {
    if (const HRESULT result = ResetCommandAllocatorAndList(); FAILED(result))
        return result;
    AddResourceToCommandList(destination.pResource);
    AddResourceToCommandList(source.pResource);
    recording_->list->CopyTextureRegion(&destination, x, y, 0, &source, &box);
    // Counts copies and clears only. A list that holds nothing but barriers leaves the count at 0,
    // though Flush can still submit it.
    ++queuedCommands_;
    return S_OK;
}

HRESULT Direct3D12Queue::ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE view, const std::array<float, 4>& color,
                                               std::span<const RECT> rects, CommandExecuteOption option,
                                               ID3D12Resource* target, bool transition) {
    // Direct3D takes zero rectangles to mean the whole view, so an empty span is refused rather
    // than passed on.
    if (view.ptr == 0 || rects.empty())
        return E_INVALIDARG;
    if (type_ != D3D12_COMMAND_LIST_TYPE_DIRECT)
        return Traced("ClearRenderTargetView", name_, E_FAIL);
    HRESULT result = ResetCommandAllocatorAndList();
    // Recorded without a flush, so that the barrier lands in the same list, ahead of the clear.
    // The caller's own option is applied once, at the end.
    if (SUCCEEDED(result) && transition && target)
        result = TransitionState({{target, D3D12_RESOURCE_STATE_RENDER_TARGET}}, CommandExecuteOption::Record);
    if (FAILED(result))
        return result;

    AddResourceToCommandList(target);
    // Binds only when the view differs from the last one bound on this list: two clears of one
    // view in a row bind it once.
    if (std::exchange(boundView_, view.ptr) != view.ptr)
        recording_->list->OMSetRenderTargets(1, &view, FALSE, nullptr);
    recording_->list->ClearRenderTargetView(view, color.data(), static_cast<UINT>(rects.size()), rects.data());
    ++queuedCommands_;
    return Flush(option);
}

// Reads the table but does not change it, so TransitionState can give up halfway through its
// requests with nothing to undo.
HRESULT Direct3D12Queue::TransitionStateGenerate(const TransitionRequest& request,
                                                 std::vector<D3D12_RESOURCE_BARRIER>& barriers) const {
    if (!request.resource)
        return E_INVALIDARG;
    const auto known = states_->find(request.resource);
    if (known == states_->end() || request.subresource >= known->second.size()) {
        TRACE_ERROR("TransitionStateGenerate", name_, request.resource, request.subresource);
        return E_FAIL;
    }
    // A subresource already in the wanted state gets no barrier, since Direct3D rejects a
    // transition whose before and after states are equal.
    if (const D3D12_RESOURCE_STATES before = known->second[request.subresource]; before != request.state) {
        D3D12_RESOURCE_BARRIER& barrier = barriers.emplace_back();
        barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
        barrier.Transition = {request.resource, request.subresource, before, request.state};
    }
    return S_OK;
}

HRESULT Direct3D12Queue::TransitionState(std::initializer_list<TransitionRequest> requests,
                                         CommandExecuteOption option) {
    if (!IsReady())
        return Traced("TransitionState", name_, E_FAIL);
    // All barriers are worked out before a list is touched. One unknown resource among the
    // requests thus fails the call with none of them recorded.
    std::vector<D3D12_RESOURCE_BARRIER> barriers;
    for (const TransitionRequest& request : requests) {
        if (const HRESULT result = TransitionStateGenerate(request, barriers); FAILED(result))
            return result;
    }
    // Returns ahead of Flush, so with nothing to change even an execute option does not submit
    // commands recorded earlier.
    if (barriers.empty())
        return S_OK;
    if (const HRESULT result = ResetCommandAllocatorAndList(); FAILED(result))
        return result;

    for (const TransitionRequest& request : requests)
        AddResourceToCommandList(request.resource);
    // Room first, so that nothing can fail between recording the barriers and remembering what they did.
    transitioned_.reserve(transitioned_.size() + barriers.size());
    recording_->list->ResourceBarrier(static_cast<UINT>(barriers.size()), barriers.data());
    NoteTransitions(barriers);
    // Remembered now, though the GPU has not run the barrier yet: later commands are recorded
    // behind it and must start from its result.
    for (const TransitionRequest& request : requests)
        states_->at(request.resource)[request.subresource] = request.state;
    return Flush(option);
}

// Folds several changes of one subresource into one entry with the first state before and the last
// state after. COMMON to COPY_DEST, then COPY_DEST to COPY_SOURCE, is kept as COMMON to
// COPY_SOURCE, so undoing it leads straight back to COMMON.
void Direct3D12Queue::NoteTransitions(std::span<const D3D12_RESOURCE_BARRIER> barriers) {
    for (const D3D12_RESOURCE_BARRIER& barrier : barriers) {
        const D3D12_RESOURCE_TRANSITION_BARRIER& change = barrier.Transition;
        const auto noted = std::ranges::find_if(transitioned_, [&](const auto& each) {
            return each.pResource == change.pResource && each.Subresource == change.Subresource;
        });
        if (noted == transitioned_.end())
            transitioned_.push_back(change);
        else
            noted->StateAfter = change.StateAfter;
    }
}

// For a list that will never run: the next barrier must start from the state that the GPU has left. A state that has
// been registered anew since is left alone.
void Direct3D12Queue::PutBackStates() {
    // The entry is undone only if the table still holds the state that the lost barriers left. A
    // removed resource is not found and is passed over.
    for (const D3D12_RESOURCE_TRANSITION_BARRIER& change : std::exchange(transitioned_, {})) {
        const auto known = states_->find(change.pResource);
        if (known != states_->end() && change.Subresource < known->second.size() &&
            known->second[change.Subresource] == change.StateAfter)
            known->second[change.Subresource] = change.StateBefore;
    }
}

HRESULT Direct3D12Queue::Flush(CommandExecuteOption option) {
    switch (option) {
        case CommandExecuteOption::ExecuteWhenFull:
            // The limit itself still fits: with a maximum of 10, ten commands stay queued and the
            // eleventh causes the submission.
            if (queuedCommands_ <= settings_.maxQueuedCommands)
                return S_OK;
            TRACE_INFO("Flush", name_, queuedCommands_);
            return ExecuteCommandLists();
        case CommandExecuteOption::Execute:
            return ExecuteCommandLists();
        case CommandExecuteOption::ExecuteAndWait: {
            // With nothing recorded, this still waits for work submitted earlier. If the
            // submission fails, there is no wait.
            const HRESULT result = ExecuteCommandLists();
            return FAILED(result) ? result : WaitExecutionCompletion();
        }
        default:
            return S_OK;
    }
}

void Direct3D12Queue::AddSubstitute(std::function<bool()> substitute) {
    substitutes_.push_back(std::move(substitute));
    // Remembers how far the substitutes reach. After three copies, this call and one more copy,
    // the counts are 3 and 4, and Abandon sees that the last copy is not covered.
    substitutedCommands_ = queuedCommands_;
}

void Direct3D12Queue::DropSubstitutes() {
    substitutes_.clear();
    substitutedCommands_ = 0;
}

HRESULT Direct3D12Queue::WaitUntilIdle() {
    // Forces a new signal even if this class has submitted nothing since the last one. The signal
    // lands behind everything on the queue, including work put there by others.
    signalDue_ = IsReady();
    return Flush(CommandExecuteOption::ExecuteAndWait);
}

HRESULT Direct3D12Queue::ExecuteCommandLists() {
    if (!IsReady())
        return Traced("ExecuteCommandLists", name_, E_FAIL);
    if (const HRESULT result = recording_ ? CloseAndExecute() : S_OK; FAILED(result))
        return result;
    // Also makes up for a signal that failed after an earlier submission, even when nothing is
    // recorded now.
    return signalDue_ ? Signal() : S_OK;
}

HRESULT Direct3D12Queue::CloseAndExecute() {
    constexpr char kName[] = "ExecuteCommandLists";
    // Cleared before anything can fail, so that substitutes run by Abandon can open a new list on
    // this queue.
    CommandList* const closing = std::exchange(recording_, nullptr);
    if (const HRESULT result = closing->list->Close(); FAILED(result)) {
        Traced(kName, name_, result, "%s (%s) :: ID3D12GraphicsCommandList::Close failed, hr = 0x%x.\n");
        return Abandon(*closing, result);
    }
    const uint32_t count = std::exchange(queuedCommands_, 0);
    // The barriers are now certain to be submitted, so the states they left stand and there is
    // nothing to put back.
    transitioned_.clear();
    DropSubstitutes();
    ID3D12CommandList* const list = closing->list.Get();
    queue_->ExecuteCommandLists(1, &list);
    ++submissions_;
    // The fence value is still 0 here, which keeps ReleaseCompleted away from the list until
    // Signal has stamped it.
    closing->state = CommandList::State::Executed;
    signalDue_ = true;
    TRACE_ENTRY_EXIT(kName, name_, count, lastSignal_.value);
    if (count > kRemarkableCommandCount) {
        TRACE_INFO(kName, name_, count);
        DebugLog("%s (%s) :: NUMBER OF QUEUED COMMAND IS MORE THAN 1000. %d", kName, name_.c_str(), count);
    }
    return S_OK;
}

// A list that did not close can never be reset. Left in the pool, it would fail every later submission and wait.
HRESULT Direct3D12Queue::Abandon(CommandList& list, HRESULT failure) {
    // Must be worked out before the counters are cleared below. Without substitutes, or with
    // commands recorded after the last one, the failure is reported even if the substitutes
    // succeed.
    bool madeGood = !substitutes_.empty() && substitutedCommands_ == queuedCommands_;
    // Moved to a local because a substitute may use this queue and register substitutes of its own
    // while the loop runs.
    const auto substitutes = std::move(substitutes_);
    DropSubstitutes();
    queuedCommands_ = 0;
    // Comes before the substitutes, whose own barriers must start from the states the GPU really
    // left.
    PutBackStates();
    Release(list);
    // Destroys the list, so `list` must not be used after this.
    pool_.remove_if([&](const CommandList& each) { return &each == &list; });
    for (const std::function<bool()>& substitute : substitutes)
        madeGood &= substitute();
    return madeGood ? S_OK : failure;
}

// A list whose own signal failed is covered by the next one that succeeds.
HRESULT Direct3D12Queue::Signal() {
    if (const HRESULT result = fence_.SignalCommandQueue(lastSignal_); FAILED(result))
        return result;
    signalDue_ = false;
    // Stamps each submitted list that has no value yet. If the signal after list A fails and the
    // one after list B succeeds with 6, both get 6, which is right because the signal follows
    // both.
    for (CommandList& list : pool_) {
        if (list.state == CommandList::State::Executed && list.fenceValue == 0)
            list.fenceValue = lastSignal_.value;
    }
    return S_OK;
}

HRESULT Direct3D12Queue::WaitExecutionCompletion() {
    TRACE_ENTRY_EXIT("WaitExecutionCompletion", name_, lastSignal_.value);
    const HRESULT result = fence_.WaitExecutionCompletion(lastSignal_.value);
    // Lists are freed only after a successful wait; after a failed one the GPU may still be using
    // them.
    if (SUCCEEDED(result))
        ReleaseCompleted(lastSignal_.value);
    return result;
}

HRESULT Direct3D12Queue::WaitExecutionCompletionOnCurrentFence() {
    return Traced("WaitExecutionCompletionOnCurrentFence", name_, Flush(CommandExecuteOption::ExecuteAndWait),
                  "%s (%s) :: [API_ERROR] Command list is closed but it has not yet finished on command queue. "
                  "wait for completion failed. error 0x%x");
}

// With 4 completed, lists stamped 3 and 4 become idle; one stamped 5 keeps waiting, and so does
// one still at 0.
void Direct3D12Queue::ReleaseCompleted(uint64_t completed) {
    completedValue_ = completed;
    for (CommandList& list : pool_) {
        if (list.fenceValue != 0 && list.fenceValue <= completed)
            Release(list);
    }
}

void Direct3D12Queue::Release(CommandList& list) {
    list.state = CommandList::State::Idle;
    list.fenceValue = 0;
    // The references go only after the callbacks have run, so each callback gets a pointer to a
    // live resource.
    const tev::gfx::ScopeExit forget([&] { list.resources.clear(); });
    for (const auto& [id, callback] : callbacks_) {
        for (const ComPtr<ID3D12Resource>& resource : list.resources)
            callback(resource.Get());
    }
}

HRESULT Direct3D12Queue::GetFenceSync(FenceSync& point, bool share) {
    point = {};
    if (const HRESULT result = ExecuteCommandLists(); FAILED(result))
        return Traced("GetFenceSync", name_, result);
    // Compared with the last value this class saw, without asking the fence again. With signal 7
    // and 7 seen, the point stays empty; with 8 it is handed out, even if the GPU has just reached
    // it.
    if (lastSignal_.value <= completedValue_)
        return S_OK;
    point = lastSignal_;
    return share ? fence_.Share(point) : S_OK;
}

void Direct3D12Queue::SetResourceState(ID3D12Resource* resource, uint32_t subresource, D3D12_RESOURCE_STATES state) {
    if (!states_)
        return;
    std::vector<D3D12_RESOURCE_STATES>& known = (*states_)[resource];
    // Makes the given subresource the last entry. Index 2 of an unknown resource gives three
    // entries, the first two COMMON; with six known, the last three are dropped.
    known.resize(size_t{subresource} + 1, D3D12_RESOURCE_STATE_COMMON);
    known.back() = state;
    // A state set here is newer than the recorded barriers, so PutBackStates must not replace it.
    ForgetTransitions(resource);
}

void Direct3D12Queue::RemoveResource(ID3D12Resource* resource) {
    if (states_)
        states_->erase(resource);
    // The notes hold plain pointers. Left behind, one could match a later resource created at the
    // same address.
    ForgetTransitions(resource);
}

void Direct3D12Queue::ForgetTransitions(ID3D12Resource* resource) {
    std::erase_if(transitioned_, [resource](const auto& change) { return change.pResource == resource; });
}

uint32_t Direct3D12Queue::AddCompletionCallback(CompletionCallback callback) {
    if (!IsReady())
        return 0;
    callbacks_.emplace(nextCallbackId_, std::move(callback));
    // Ids start at 1, so 0 remains free to mean that nothing was registered.
    return nextCallbackId_++;
}

}  // namespace CopyEngine

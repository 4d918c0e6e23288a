/*
 * Puts rising numbers on a queue's fence and lets the CPU, another queue or Direct3D 11 wait for
 * them. A signal yields a point, made of a value and its fence; Share adds a handle for use
 * outside the device, and WaitCommandQueue takes such a point from elsewhere. Create sets the
 * fence last, so a valid fence implies that the device, queue and event are there too.
 */
#include "gpu/copyengine/Direct3D12QueueFence.h"

#include "gpu/copyengine/Diagnostics.h"

namespace CopyEngine {

uint64_t Direct3D12QueueFence::GetCompletedValue() const {
    if (IsValid())
        return fence_->GetCompletedValue();
    TRACE_ERROR("GetCompletedValue", name_);
    // Signals start at 1, so 0 reads as nothing finished yet.
    return 0;
}

HRESULT Direct3D12QueueFence::Create(const std::string& name, ID3D12Device* device, ID3D12CommandQueue* queue) {
    constexpr char kName[] = "Create";
    if (!device || !queue)
        return Traced(kName, name, E_INVALIDARG);
    name_ = name;
    device_ = device;
    queue_ = queue;
    // An auto-reset event, initially unset: a wait that it satisfies also clears it, so one event
    // serves wait after wait.
    event_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!event_)
        return Traced(kName, name_, E_FAIL);
    // The shared flag is needed at creation; without it CreateSharedHandle would fail later.
    return Traced(kName, name_, device_->CreateFence(0, D3D12_FENCE_FLAG_SHARED, IID_PPV_ARGS(&fence_)),
                  "%s (%s) :: Failed to created D3D12 fence, hr = 0x%x.\n");
}

HRESULT Direct3D12QueueFence::SignalCommandQueue(FenceSync& point) {
    return IsValid() ? Signal("SignalCommandQueue", point) : Traced("SignalCommandQueue", name_, E_FAIL);
}

// A failed signal uses up its value all the same.
HRESULT Direct3D12QueueFence::Signal(const char* operation, FenceSync& point) {
    // Gaps do no harm, as waits ask for a value or anything above it. If signal 3 fails, the next
    // uses 4, and reaching 4 also satisfies a wait for 3.
    const uint64_t value = nextValue_++;
    const HRESULT result = queue_->Signal(fence_.Get(), value);
    // On failure the caller's point keeps its former value, so it still names the last signal that
    // worked.
    if (SUCCEEDED(result))
        point = {nullptr, value, fence_.Get()};
    return Traced(operation, name_, result, "%s (%s) :: failed to signal, hr = 0x%x.\n");
}

HRESULT Direct3D12QueueFence::CreateFenceSharedHandle() {
    constexpr char kName[] = "CreateFenceSharedHandle";
    // One handle is made on first need and then reused. It belongs to this object, and points
    // carry only a plain copy that they must not close.
    if (sharedHandle_)
        return S_OK;
    if (!IsValid())
        return Traced(kName, name_, E_FAIL);
    HANDLE handle = nullptr;
    const HRESULT result = device_->CreateSharedHandle(fence_.Get(), nullptr, GENERIC_ALL, nullptr, &handle);
    if (SUCCEEDED(result))
        sharedHandle_.reset(handle);
    return Traced(kName, name_, result, "%s (%s) :: ID3D12Device::CreateSharedHandle failed, hr = 0x%x.\n");
}

HRESULT Direct3D12QueueFence::Share(FenceSync& point) {
    const HRESULT result = CreateFenceSharedHandle();
    // After a failure this stores null, so the point shows that it cannot be opened elsewhere.
    point.sharedHandle = sharedHandle_.get();
    return result;
}

HRESULT Direct3D12QueueFence::WaitExecutionCompletion() {
    constexpr char kName[] = "WaitExecutionCompletion";
    if (!queue_)
        return Traced(kName, name_, E_INVALIDARG);
    if (!IsValid())
        return Traced(kName, name_, E_FAIL);
    // The new signal goes behind all that the queue has been given, so waiting for it covers work
    // submitted without a signal.
    FenceSync point;
    const HRESULT result = Signal(kName, point);
    return FAILED(result) ? result : WaitOnCommandQueue(point.value);
}

HRESULT Direct3D12QueueFence::WaitExecutionCompletion(uint64_t value) {
    return IsValid() ? WaitOnCommandQueue(value) : Traced("WaitExecutionCompletion", name_, E_FAIL);
}

HRESULT Direct3D12QueueFence::WaitOnCommandQueue(uint64_t value) {
    constexpr char kName[] = "WaitOnCommandQueue";
    // Returns without touching the event when the value is already reached, as for 0, which a new
    // fence starts with.
    if (fence_->GetCompletedValue() >= value)
        return S_OK;
    if (const HRESULT result = fence_->SetEventOnCompletion(value, event_.get()); FAILED(result))
        return Traced(kName, name_, result, "%s (%s) :: SetEventOnCompletion failed, return = 0x%x.");
    const DWORD status = WaitForFenceEvent(*fence_.Get(), value, event_.get());
    if (status == WAIT_OBJECT_0)
        return S_OK;
    TRACE_ERROR(kName, name_, status);
    DebugLog("%s (%s) :: failed to wait, wait sattus %d, return E_FAIL.", kName, name_.c_str(), status);
    return E_FAIL;
}

HRESULT Direct3D12QueueFence::OpenSharedFence(HANDLE handle, ComPtr<ID3D12Fence>& fence) const {
    return Traced("OpenSharedFence", name_, device_->OpenSharedHandle(handle, IID_PPV_ARGS(&fence)),
                  "%s (%s) :: ID3D12Device::OpenSharedFence failed. hr = 0x%x.");
}

HRESULT Direct3D12QueueFence::WaitCommandQueue(const FenceSync& point, bool openShared) {
    constexpr char kName[] = "WaitCommandQueue";
    if (!IsValid() || !point.fence || (openShared && !point.sharedHandle))
        return Traced(kName, name_, E_FAIL);
    // A point from another API is opened through its handle on this device. One from the same
    // device already has a usable fence and only needs the right interface.
    const auto open = [&](ComPtr<ID3D12Fence>& fence) {
        return openShared ? OpenSharedFence(point.sharedHandle, fence) : Traced(kName, name_, point.fence.As(&fence));
    };
    return awaited_.Await(point, open, [&](ID3D12Fence* fence) {
        // Returns at once on the CPU. The GPU holds back what is submitted to the queue after
        // this, not what is already there.
        return Traced(kName, name_, queue_->Wait(fence, point.value),
                      "%s (%s) :: ID3D12CommandQueue::Wait failed, hr = 0x%x.\n");
    });
}

}  // namespace CopyEngine

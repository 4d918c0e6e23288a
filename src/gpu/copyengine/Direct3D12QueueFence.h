#pragma once

#include <d3d12.h>

#include <string>

#include "gpu/copyengine/FenceSync.h"

namespace CopyEngine {

// Marks the progress of one command queue. Until Create has succeeded, everything fails.
class Direct3D12QueueFence {
public:
    HRESULT Create(const std::string& name, ID3D12Device* device, ID3D12CommandQueue* queue);

    bool IsValid() const { return fence_.Get() != nullptr; }
    // 0 without a fence.
    uint64_t GetCompletedValue() const;

    // Signals the next value, starting at 1.
    HRESULT SignalCommandQueue(FenceSync& point);
    // Puts the fence's handle into one of its points, so that Direct3D 11 can wait for it.
    HRESULT Share(FenceSync& point);
    // Waits on the CPU, for at most kFenceTimeoutMs: for all that the queue has been given so far, or for a value.
    HRESULT WaitExecutionCompletion();
    HRESULT WaitExecutionCompletion(uint64_t value);
    // Has the queue wait on the GPU: for a shared point of Direct3D 11, or for a point of a queue of the same device.
    HRESULT WaitCommandQueue(const FenceSync& point, bool openShared);

private:
    HRESULT Signal(const char* operation, FenceSync& point);
    HRESULT CreateFenceSharedHandle();
    HRESULT WaitOnCommandQueue(uint64_t value);
    HRESULT OpenSharedFence(HANDLE handle, ComPtr<ID3D12Fence>& fence) const;

    std::string name_;
    ComPtr<ID3D12Device> device_;
    ComPtr<ID3D12CommandQueue> queue_;
    tev::gfx::UniqueHandle event_;
    ComPtr<ID3D12Fence> fence_;
    uint64_t nextValue_ = 1;
    tev::gfx::UniqueHandle sharedHandle_;
    AwaitedFences<ID3D12Fence> awaited_;
};

}  // namespace CopyEngine

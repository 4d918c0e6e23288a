#pragma once

#include <d3d11_4.h>

#include <memory>
#include <string>

#include "gpu/copyengine/FenceSync.h"

namespace CopyEngine {

// Marks the progress of an immediate context. On a device without fences an event query serves the CPU wait, and
// everything else fails.
class Direct3D11ContextFence {
public:
    HRESULT Create(const std::string& name, ID3D11Device* device, ID3D11DeviceContext* context);

    // Whether there is a real fence.
    bool IsValid() const { return fence_.Get() != nullptr; }
    // 0 without a fence.
    uint64_t GetCompletedValue() const;

    // Signals the next value, starting at 1. Only a shared point can be waited for by Direct3D 12.
    HRESULT SignalCommandQueue(FenceSync& point, bool share);
    // Waits on the CPU for all that the context has been given; with a fence, for at most kFenceTimeoutMs.
    bool WaitExecutionCompletion();
    // Has the context wait on the GPU for a shared point of a Direct3D 12 queue.
    HRESULT WaitCommandQueue(const FenceSync& point);

private:
    HRESULT CreateD3D11Fence();
    HRESULT CreateD3D11QueryEvent();
    HRESULT CreateSharedFence();
    HRESULT OpenSharedFence(HANDLE handle, ComPtr<ID3D11Fence>& fence) const;
    bool WaitForFence();
    bool WaitForQuery();

    std::string name_;
    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11Device5> device5_;
    ComPtr<ID3D11DeviceContext> context_;
    ComPtr<ID3D11DeviceContext4> context4_;
    tev::gfx::UniqueHandle event_;
    ComPtr<ID3D11Fence> fence_;
    uint64_t nextValue_ = 1;
    tev::gfx::UniqueHandle sharedHandle_;
    ComPtr<ID3D11Query> query_;
    AwaitedFences<ID3D11Fence> awaited_;
};

// Null when neither a fence nor an event query can be made.
std::shared_ptr<Direct3D11ContextFence> CreateD3D11ContextFence(const std::string& name, ID3D11Device* device,
                                                                ID3D11DeviceContext* context);

}  // namespace CopyEngine

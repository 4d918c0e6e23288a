/*
 * Gives a Fence the face of an ID3D12Fence by passing the fence calls on to it. The Fence is
 * shared, so one object from CreateFence and another from OpenSharedHandle can stand for the same
 * fence and see the same value. Queues reach it through Shared.
 */
#pragma once

#include <memory>
#include <utility>

#include "standins/platform/d3d12/Object12.h"
#include "standins/platform/gpu/Fence.h"

namespace standins {

class Fence12 : public Object12 {
public:
    Fence12(ComObject* device, std::shared_ptr<Fence> fence) : Object12(Methods(), device), fence_(std::move(fence)) {}

    Fence& Shared() { return *fence_; }

private:
    static const MethodTable& Methods() {
        static const MethodTable table("ID3D12Fence", {IDS_OF_DEVICE_CHILD_12, __uuidof(ID3D12Fence)},
                                       {SERVE_DEVICE_CHILD_12, SERVE(Fence12, ID3D12Fence, GetCompletedValue),
                                        SERVE(Fence12, ID3D12Fence, SetEventOnCompletion)});
        return table;
    }

    UINT64 GetCompletedValue() { return fence_->GetCompletedValue(); }
    HRESULT SetEventOnCompletion(UINT64 value, HANDLE event) { return fence_->SetEventOnCompletion(value, event); }

    std::shared_ptr<Fence> fence_;
};

}  // namespace standins

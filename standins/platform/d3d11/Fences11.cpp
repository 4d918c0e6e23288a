/*
 * Implements fences for Direct3D 11 on top of the Fence and Timeline classes. A program creates or
 * opens a fence through Device5 and passes it to Signal or Wait of Context4, which apply it to the
 * timeline in the device's Device11 record. Fence11 objects opened from one handle share a single
 * Fence, so a signal through one is seen through the others.
 */
#include "standins/platform/d3d11/Fences11.h"

#include <d3d11_4.h>

#include <utility>

#include "standins/platform/calls/ComObject.h"
#include "standins/platform/d3d11/Device11.h"
#include "standins/platform/gpu/Fence.h"

namespace standins {
namespace {

// So that a wait takes as long as the work, which a benchmark relies on.
void AwaitWinesWork(ID3D11Device* device) {
    ComPtr<ID3D11DeviceContext> context;
    ComPtr<ID3D11Query> query;
    const D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT};
    // Without a query there is nothing to wait on, so the caller goes on at once.
    if (FAILED(device->CreateQuery(&desc, &query)))
        return;
    device->GetImmediateContext(&context);
    context->End(query.Get());
    // GetData returns S_FALSE while the GPU has not reached the query. The last argument is 0,
    // which lets the call flush the context; unflushed work might otherwise never finish and the
    // loop never end. An error code ends the loop too.
    while (context->GetData(query.Get(), nullptr, 0, 0) == S_FALSE)
        SwitchToThread();
}

// Unlike Device5, it gives ComObject no Wine object to build on, so it holds a counted reference
// to the device itself. GetDevice and the wait in SetEventOnCompletion depend on that device.
class Fence11 : public ComObject {
public:
    Fence11(ID3D11Device* device, std::shared_ptr<Fence> fence)
        : ComObject(Methods()), device_(device), fence_(std::move(fence)) {}

    Fence& Shared() { return *fence_; }

private:
    static const MethodTable& Methods() {
        static const MethodTable table(
            "ID3D11Fence", {__uuidof(ID3D11DeviceChild), __uuidof(ID3D11Fence)},
            {SERVE(Fence11, ID3D11Fence, GetDevice), SERVE(Fence11, ID3D11Fence, CreateSharedHandle),
             SERVE(Fence11, ID3D11Fence, GetCompletedValue), SERVE(Fence11, ID3D11Fence, SetEventOnCompletion)});
        return table;
    }

    void GetDevice(ID3D11Device** device) { device_.CopyTo(device); }
    UINT64 GetCompletedValue() { return fence_->GetCompletedValue(); }

    HRESULT CreateSharedHandle(const SECURITY_ATTRIBUTES*, DWORD, const WCHAR*, HANDLE* handle) {
        return fence_->CreateSharedHandle(handle);
    }

    HRESULT SetEventOnCompletion(UINT64 value, HANDLE event) {
        // The call blocks here until the device's earlier work is done, even if the value has
        // already been reached, and sets up the event afterwards.
        AwaitWinesWork(device_.Get());
        return fence_->SetEventOnCompletion(value, event);
    }

    ComPtr<ID3D11Device> device_;
    std::shared_ptr<Fence> fence_;
};

class Device5 : public ComObject {
public:
    explicit Device5(ID3D11Device* device) : ComObject(Methods(), device), device_(device) {}

private:
    static const MethodTable& Methods() {
        // Slots count from 0, so the slot of ID3D11Device2's last method plus one is the number of
        // slots up to the end of that interface. The methods of ID3D11Device3 and ID3D11Device4
        // lie beyond that number.
        static const MethodTable table(
            "ID3D11Device5", {__uuidof(ID3D11Device5)},
            {SERVE(Device5, ID3D11Device5, CreateFence), SERVE(Device5, ID3D11Device5, OpenSharedFence)},
            SlotOf(&ID3D11Device2::CheckMultisampleQualityLevels1) + 1);
        return table;
    }

    HRESULT CreateFence(UINT64 initialValue, D3D11_FENCE_FLAG flags, REFIID id, void** fence) {
        const bool shared = flags & D3D11_FENCE_FLAG_SHARED;
        return Make<Fence11>(device_, std::make_shared<Fence>(initialValue, shared))->QueryInterface(id, fence);
    }

    HRESULT OpenSharedFence(HANDLE handle, REFIID id, void** fence) {
        // Textures are Shareable as well, so a handle may lead to something other than a fence.
        // The cast then gives null, just as for an unknown handle, and both cases are refused.
        const auto shared = std::dynamic_pointer_cast<Fence>(FindShared(handle));
        return shared ? Make<Fence11>(device_, shared)->QueryInterface(id, fence)
                      : Misuse("the handle is not that of a living fence");
    }

    ID3D11Device* device_;
};

class Context4 : public ComObject {
public:
    explicit Context4(ID3D11DeviceContext* context)
        : ComObject(Methods(), context), context_(context), device_(Device11::Of(context)) {}

private:
    static const MethodTable& Methods() {
        static const MethodTable table(
            "ID3D11DeviceContext4", {__uuidof(ID3D11DeviceContext4)},
            {SERVE(Context4, ID3D11DeviceContext4, Signal), SERVE(Context4, ID3D11DeviceContext4, Wait)},
            SlotOf(&ID3D11DeviceContext1::DiscardView1) + 1);
        return table;
    }

    HRESULT Queue(HRESULT (Fence::*operation)(Timeline&, uint64_t), ID3D11Fence* fence, UINT64 value) {
        // From gives null for a fence that is not a Fence11, whose Shared could not be called.
        // Deferred contexts are refused because the timeline below follows the immediate context.
        Fence11* own = From<Fence11>(fence);
        if (!own || context_->GetType() != D3D11_DEVICE_CONTEXT_IMMEDIATE)
            return Misuse("it takes a Direct3D 11 fence and the immediate context");
        // Signal and Wait differ only in the member function passed in. The result is that of
        // queuing the operation, taken before the timeline is run.
        const HRESULT result = (own->Shared().*operation)(*device_->timeline, value);
        // Wine does the context's next work at once, so what that waits for must be done now.
        device_->timeline->RunThrough();
        return result;
    }

    HRESULT Signal(ID3D11Fence* fence, UINT64 value) { return Queue(&Fence::SignalFrom, fence, value); }
    HRESULT Wait(ID3D11Fence* fence, UINT64 value) { return Queue(&Fence::HoldUp, fence, value); }

    ID3D11DeviceContext* context_;
    std::shared_ptr<Device11> device_;
};

}  // namespace

HRESULT MakeDevice5(ID3D11Device* device, void** device5) {
    return Make<Device5>(device)->HandOut(device5);
}

HRESULT MakeContext4(ID3D11DeviceContext* context, void** context4) {
    return Make<Context4>(context)->HandOut(context4);
}

}  // namespace standins

#include "gpu/copyengine/Direct3D11ContextFence.h"

#include "gpu/copyengine/Diagnostics.h"

namespace CopyEngine {

uint64_t Direct3D11ContextFence::GetCompletedValue() const {
    if (IsValid())
        return fence_->GetCompletedValue();
    TRACE_ERROR("GetCompletedValue", name_);
    return 0;
}

HRESULT Direct3D11ContextFence::Create(const std::string& name, ID3D11Device* device, ID3D11DeviceContext* context) {
    if (!device || !context)
        return Traced("Create", name, E_INVALIDARG);
    name_ = name;
    device_ = device;
    context_ = context;
    const HRESULT result = Traced("Create", name_, context_.As(&context4_),
                                  "%s (%s) :: Failed to get m_d3d11DeviceContext4, hr = 0x%x..\n");
    return SUCCEEDED(result) && SUCCEEDED(CreateD3D11Fence()) ? S_OK : CreateD3D11QueryEvent();
}

HRESULT Direct3D11ContextFence::CreateD3D11Fence() {
    constexpr char kName[] = "CreateD3D11Fence";
    const HRESULT result =
        Traced(kName, name_, device_.As(&device5_), "%s (%s) :: Failed to QueryInterface<ID3D11Device5>. hr = 0x%x");
    if (FAILED(result))
        return result;
    event_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!event_)
        return Traced(kName, name_, E_FAIL);
    return Traced(kName, name_, device5_->CreateFence(0, D3D11_FENCE_FLAG_SHARED, IID_PPV_ARGS(&fence_)),
                  "%s (%s) :: Failed to create d3d11 fence. hr = 0x%x");
}

HRESULT Direct3D11ContextFence::CreateD3D11QueryEvent() {
    const D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT, 0};
    return Traced("CreateD3D11QueryEvent", name_, device_->CreateQuery(&desc, &query_),
                  "%s (%s) :: Failed to create query with HRESULT 0x%x.");
}

HRESULT Direct3D11ContextFence::CreateSharedFence() {
    if (sharedHandle_)
        return S_OK;
    HANDLE handle = nullptr;
    const HRESULT result = fence_->CreateSharedHandle(nullptr, GENERIC_ALL, nullptr, &handle);
    if (SUCCEEDED(result))
        sharedHandle_.reset(handle);
    return Traced("CreateSharedFence", name_, result, "%s (%s) :: ID3D11Fence::CreateSharedHandle failed. hr = 0x%x.");
}

HRESULT Direct3D11ContextFence::SignalCommandQueue(FenceSync& point, bool share) {
    constexpr char kName[] = "SignalCommandQueue";
    if (!IsValid())
        return Traced(kName, name_, E_FAIL);
    if (const HRESULT result = share ? CreateSharedFence() : S_OK; FAILED(result))
        return result;
    const uint64_t value = nextValue_++;
    if (const HRESULT result = context4_->Signal(fence_.Get(), value); FAILED(result))
        return Traced(kName, name_, result, "%s (%s) :: ID3D11DeviceContext4::Signal failed, hr = 0x%x.\n");
    // A queue is about to wait for it, and would stand still for as long as the context kept the signal to itself.
    if (share)
        context_->Flush();
    point = {share ? sharedHandle_.get() : nullptr, value, fence_.Get()};
    return S_OK;
}

bool Direct3D11ContextFence::WaitExecutionCompletion() {
    if (IsValid())
        return WaitForFence();
    return !query_ || WaitForQuery();
}

bool Direct3D11ContextFence::WaitForFence() {
    constexpr char kName[] = "WaitExecutionCompletion";
    const uint64_t value = nextValue_;
    if (FAILED(Traced(kName, name_, context4_->Signal(fence_.Get(), value))))
        return false;
    ++nextValue_;
    if (fence_->GetCompletedValue() >= value)
        return true;
    context_->Flush();
    if (FAILED(Traced(kName, name_, fence_->SetEventOnCompletion(value, event_.get()))))
        return false;
    const DWORD status = WaitForFenceEvent(*fence_.Get(), value, event_.get());
    if (status != WAIT_OBJECT_0)
        TRACE_ERROR(kName, name_, status);
    return status == WAIT_OBJECT_0;
}

bool Direct3D11ContextFence::WaitForQuery() {
    context_->End(query_.Get());
    for (;;) {
        const HRESULT result = context_->GetData(query_.Get(), nullptr, 0, 0);
        if (result != S_FALSE)
            return SUCCEEDED(Traced("WaitExecutionCompletion", name_, result));
        Sleep(1);
    }
}

HRESULT Direct3D11ContextFence::OpenSharedFence(HANDLE handle, ComPtr<ID3D11Fence>& fence) const {
    return Traced("OpenSharedFence", name_, device5_->OpenSharedFence(handle, IID_PPV_ARGS(&fence)),
                  "%s (%s) :: ID3D11Device5::OpenSharedFence failed. hr = 0x%x.");
}

HRESULT Direct3D11ContextFence::WaitCommandQueue(const FenceSync& point) {
    constexpr char kName[] = "WaitCommandQueue";
    if (!IsValid() || !point.fence || !point.sharedHandle)
        return Traced(kName, name_, E_FAIL);
    const auto open = [&](ComPtr<ID3D11Fence>& fence) { return OpenSharedFence(point.sharedHandle, fence); };
    return awaited_.Await(point, open, [&](ID3D11Fence* fence) {
        return Traced(kName, name_, context4_->Wait(fence, point.value),
                      "%s (%s) :: ID3D11DeviceContext4::Wait failed, hr = 0x%x.\n");
    });
}

std::shared_ptr<Direct3D11ContextFence> CreateD3D11ContextFence(const std::string& name, ID3D11Device* device,
                                                                ID3D11DeviceContext* context) {
    try {
        auto fence = std::make_shared<Direct3D11ContextFence>();
        return SUCCEEDED(fence->Create(name, device, context)) ? fence : nullptr;
    } catch (const std::exception& error) {
        TRACE_ERROR("CreateD3D11ContextFence", name, error.what());
        return nullptr;
    }
}

}  // namespace CopyEngine

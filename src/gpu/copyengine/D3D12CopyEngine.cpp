#include "gpu/copyengine/D3D12CopyEngine.h"

#include <dxgi1_4.h>

#include <utility>

#include "core/system/GpuVendor.h"
#include "core/system/GraphicsLibraries.h"
#include "gpu/copyengine/Diagnostics.h"
#include "gpu/copyengine/Sharing.h"

namespace CopyEngine {

D3D12CopyEngine::D3D12CopyEngine(D3D12CopyEngineParams params) {
    shared_ = std::move(params);
    usingD3D12_ = shared_.adapter && shared_.device && shared_.destination;
    ownDestination_ = shared_.destination != nullptr;
}

// The move takes the record whole, so the class may hold nothing else. Data sizes, as a small member would fit in the
// record's tail padding.
static_assert(__datasizeof(D3D12CopyEngine) == __datasizeof(D3D12CopyEngineMembers));

D3D12CopyEngine& D3D12CopyEngine::operator=(D3D12CopyEngine&& other) noexcept {
    if (&other == this)
        return *this;
    Reset(true);
    D3D12CopyEngineMembers& taken = *this;
    taken = std::exchange(static_cast<D3D12CopyEngineMembers&>(other), {});
    return *this;
}

bool D3D12CopyEngine::Init(const std::string& name, ID3D11Device* device, ID3D11Texture2D* destination,
                           CopyEngineBehaviour flags, const D3DCommandSettings* settings) {
    if (initialised_)
        return true;
    if (!device || !destination)
        return SUCCEEDED(Traced("Init", name, E_INVALIDARG));
    Configure(name, flags, settings);
    ownDestination_ = false;
    d3d11Destination_ = destination;
    destination->GetDesc(&destinationDesc_);

    usingD3D12_ = InitD3D11(*device) && HasFlag(CopyEngineBehaviour::UseD3D12) && InitD3D12();
    AnnounceMode();
    if (!usingD3D12_)
        Reset(false);
    return context_.Get() != nullptr;
}

bool D3D12CopyEngine::Init(const std::string& name, ID3D12Device* device, ID3D11Device* d3d11Device,
                           CopyEngineBehaviour flags, const D3DCommandSettings* settings) {
    if (initialised_)
        return true;
    Configure(name, flags, settings);
    shared_.device = device;
    usingD3D12_ = HasFlag(CopyEngineBehaviour::UseD3D12) && (!d3d11Device || InitD3D11(*d3d11Device)) && InitD3D12();
    if (!usingD3D12_)
        return SUCCEEDED(Traced("Init", name_, E_FAIL));
    AnnounceMode();
    return true;
}

void D3D12CopyEngine::Configure(const std::string& name, CopyEngineBehaviour flags,
                                const D3DCommandSettings* settings) {
    name_ = name;
    initialised_ = true;
    shared_.flags = flags;
    if (settings)
        shared_.settings = *settings;
}

void D3D12CopyEngine::AnnounceMode() const {
    TRACE_INFO("Init", name_, usingD3D12_, shared_.flags, ownDestination_);
    DebugLog("(%s) %s Kobu, flags=%d, d_qw=%d.\n", name_.c_str(), usingD3D12_ ? "Using" : "NOT using", shared_.flags,
             ownDestination_);
}

bool D3D12CopyEngine::InitD3D11(ID3D11Device& device) {
    device.GetImmediateContext(&context_);
    const HRESULT result = context_ ? device.QueryInterface(IID_PPV_ARGS(&d3d11Device_)) : E_FAIL;
    if (SUCCEEDED(Traced("GetD3D11DeviceAndContext", name_, result)) && !shared_.contextFence)
        shared_.contextFence = CreateD3D11ContextFence(name_, &device, context_.Get());
    // An event query cannot order the two APIs.
    const bool ordered = SUCCEEDED(result) && shared_.contextFence && shared_.contextFence->IsValid();
    if (!ordered)
        TRACE_INFO("InitD3D11", name_, result);
    return ordered;
}

bool D3D12CopyEngine::InitD3D12() {
    if (!HasQueue(shared_.flags, GetQueueType())) {
        shared_.flags = shared_.flags | CopyEngineBehaviour::CopyQueue;
        TRACE_INFO("InitD3D12", name_, shared_.flags);
    }
    return SUCCEEDED(Traced("GetDxgiApadter", name_, FindAdapter())) && !ShouldUseFallback() &&
           CreateD3D12DeviceAndCommandList() &&
           SUCCEEDED(Traced("CreateD3D12DestinationTexture", name_, CreateD3D12DestinationTexture()));
}

HRESULT D3D12CopyEngine::FindAdapter() {
    if (shared_.adapter)
        return S_OK;
    if (d3d11Device_) {
        ComPtr<IDXGIAdapter> adapter;
        const HRESULT result = GetDxgiAdapterFromD3D11Device(d3d11Device_.Get(), adapter);
        return FAILED(result) ? result : adapter.As(&shared_.adapter);
    }
    ComPtr<IDXGIFactory4> factory;
    const HRESULT result = shared_.device ? tev::gfx::DynCreateDXGIFactory1(IID_PPV_ARGS(&factory)) : E_FAIL;
    if (FAILED(result))
        return result;
    return factory->EnumAdapterByLuid(shared_.device->GetAdapterLuid(), IID_PPV_ARGS(&shared_.adapter));
}

bool D3D12CopyEngine::ShouldUseFallback() const {
    constexpr char kName[] = "ShouldUseFallback";
    DXGI_ADAPTER_DESC desc;
    if (FAILED(Traced(kName, name_, shared_.adapter->GetDesc(&desc))))
        return true;
    const bool fallback =
        GetGpuVendor(desc.VendorId) != GpuVendor::Nvidia && !HasFlag(CopyEngineBehaviour::AnyGpuVendor);
    TRACE_INFO(kName, name_, &desc.Description[0], desc.VendorId, fallback);
    return fallback;
}

bool D3D12CopyEngine::CreateD3D12DeviceAndCommandList() {
    constexpr char kName[] = "CreateD3D12DeviceAndCommandList";
    if (!shared_.device) {
        const HRESULT result =
            D3D12CreateDevice(shared_.adapter.Get(), D3D_FEATURE_LEVEL_11_1, IID_PPV_ARGS(&shared_.device));
        if (FAILED(Traced(kName, name_, result)))
            return false;
    }
    try {
        if (!shared_.queueManager)
            shared_.queueManager = std::make_shared<Direct3D12QueueManager>();
        const HRESULT result =
            shared_.queueManager->Init(name_, shared_.device.Get(), shared_.settings, shared_.states, shared_.flags);
        return SUCCEEDED(Traced(kName, name_, result));
    } catch (const std::exception& error) {
        TRACE_ERROR(kName, name_, error.what());
        return false;
    }
}

HRESULT D3D12CopyEngine::CreateD3D12DestinationTexture() {
    if (shared_.destination || !d3d11Destination_)
        return S_OK;
    if (HasFlag(CopyEngineBehaviour::OwnD3D12Destination))
        return CreateOwnDestination();
    shared_.destination = OpenInD3D12(d3d11Destination_.Get());
    return shared_.destination ? S_OK : E_FAIL;
}

HRESULT D3D12CopyEngine::CreateOwnDestination() {
    const bool readback = HasFlag(CopyEngineBehaviour::ReadbackDestination);
    const D3D12_SUBRESOURCE_FOOTPRINT layout = DestinationFootprint().Footprint;
    D3D12_HEAP_PROPERTIES heap = {};
    heap.Type = readback ? D3D12_HEAP_TYPE_READBACK : D3D12_HEAP_TYPE_DEFAULT;
    D3D12_RESOURCE_DESC desc = {};
    desc.DepthOrArraySize = desc.MipLevels = 1;
    desc.SampleDesc.Count = 1;
    if (readback) {
        TRACE_INFO("CreateD3D12DestinationTexture", name_, layout.RowPitch);
        desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
        desc.Width = uint64_t{layout.RowPitch} * layout.Height;
        desc.Height = 1;
        desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    } else {
        desc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
        desc.Width = layout.Width;
        desc.Height = layout.Height;
        desc.Format = layout.Format;
        desc.Flags = D3D12_RESOURCE_FLAG_ALLOW_SIMULTANEOUS_ACCESS;
    }
    const HRESULT result =
        shared_.device->CreateCommittedResource(&heap, readback ? D3D12_HEAP_FLAG_NONE : D3D12_HEAP_FLAG_SHARED, &desc,
                                                readback ? D3D12_RESOURCE_STATE_COPY_DEST : D3D12_RESOURCE_STATE_COMMON,
                                                nullptr, IID_PPV_ARGS(&shared_.destination));
    ownDestination_ = SUCCEEDED(result);
    return result;
}

ComPtr<ID3D12Resource> D3D12CopyEngine::OpenInD3D12(ID3D11Texture2D* texture) const {
    ComPtr<ID3D12Resource> opened;
    if (const std::optional<ScopedHandle> handle = CreateSharedHandle(texture))
        Traced("OpenSharedHandle", name_, shared_.device->OpenSharedHandle(handle->Get(), IID_PPV_ARGS(&opened)));
    return opened;
}

void D3D12CopyEngine::RegisterDestination(const std::string& debugName) {
    if (!shared_.destination)
        return;
    SetDebugName(*GetD3D12Destination(), debugName);
    registered_ = true;
    GetQueueManager().SetResourceState(GetD3D12Destination(), 0, GetDefaultResourceStates());
}

void D3D12CopyEngine::Reset(bool full) {
    Unmap();
    if (std::exchange(registered_, false))
        GetQueueManager().RemoveResource(GetD3D12Destination());
    shared_.queueManager.reset();
    shared_.states = {};
    shared_.destination.Reset();
    shared_.device.Reset();
    usingD3D12_ = ownDestination_ = false;
    if (!full)
        return;
    shared_ = {};
    d3d11Destination_.Reset();
    context_.Reset();
    d3d11Device_.Reset();
    destinationDesc_ = {};
    initialised_ = false;
}

D3D12CopyEngineParams D3D12CopyEngine::GetParams() const {
    D3D12CopyEngineParams params = shared_;
    params.states = GetQueueManager().GetSharedObjects();
    return params;
}

Direct3D12QueueManager& D3D12CopyEngine::GetQueueManager() const {
    static Direct3D12QueueManager absent;
    return shared_.queueManager ? *shared_.queueManager : absent;
}

D3D12_COMMAND_LIST_TYPE D3D12CopyEngine::GetQueueType() const {
    for (const D3D12_COMMAND_LIST_TYPE type : {D3D12_COMMAND_LIST_TYPE_COPY, D3D12_COMMAND_LIST_TYPE_COMPUTE}) {
        if (HasQueue(shared_.flags, type))
            return type;
    }
    return D3D12_COMMAND_LIST_TYPE_DIRECT;
}

HRESULT D3D12CopyEngine::WaitD3D11ImmediateContextOnD3D12CommandQueues() const {
    return shared_.contextFence ? GetQueueManager().WaitContextOnQueues(*shared_.contextFence) : E_FAIL;
}

HRESULT D3D12CopyEngine::WaitD3D12CommandQueueOnD3D11ImmediateContext() const {
    return shared_.contextFence ? GetQueueManager().WaitQueuesOnContext(*shared_.contextFence) : E_FAIL;
}

}  // namespace CopyEngine

#include "gpu/upload/D3D12UploadBufferPool.h"

namespace tev::gfx {

D3D12UploadBufferPool::D3D12UploadBufferPool(const UploadPoolSettings& settings,
                                             const CopyEngine::D3D12CopyEngine& engine)
    : UploadBufferPool(settings), device_(engine.GetD3D12Device()), queues_(engine.GetParams().queueManager) {}

D3D12UploadBufferPool::~D3D12UploadBufferPool() {
    for (const auto& [type, id] : callbackIds_)
        queues_->GetCommandQueue(type).RemoveCompletionCallback(id);
}

UploadLease<D3D12UploadBuffer> D3D12UploadBufferPool::GetUnusedUploadBuffer(D3D12_COMMAND_LIST_TYPE type,
                                                                            uint32_t width, uint32_t height) {
    CopyEngine::Direct3D12Queue& queue = queues_->GetCommandQueue(type);
    if (uint32_t& id = callbackIds_[type]; id == 0)
        id = queue.AddCompletionCallback([this](ID3D12Resource* resource) { OnGpuFinished(resource); });

    UploadLease<D3D12UploadBuffer> buffer =
        Take(width, height, [&] { queue.Flush(CopyEngine::CommandExecuteOption::ExecuteAndWait); });
    if (buffer)
        buffer->layout.Footprint = {settings_.format, width, height, 1,
                                    static_cast<UINT>(D3D12UploadBuffer::RowPitch(width))};
    return buffer;
}

HRESULT D3D12UploadBufferPool::CreateUploadBuffer(D3D12UploadBuffer& buffer) {
    const HRESULT result = Reported("CreateUploadBuffer", InitBuffer(buffer), "D3D12UploadBuffer::Init");
    return Reported("GetUnusedUploadBuffer", result, "ID3D12Device::CreateUploadBuffer");
}

HRESULT D3D12UploadBufferPool::InitBuffer(D3D12UploadBuffer& buffer) const {
    const uint64_t pitch = D3D12UploadBuffer::RowPitch(buffer.width);
    if (pitch > UINT32_MAX)
        return E_INVALIDARG;
    buffer.byteSize = pitch * buffer.height;
    const D3D12_HEAP_PROPERTIES heap = {.Type = D3D12_HEAP_TYPE_UPLOAD, .CreationNodeMask = 1, .VisibleNodeMask = 1};
    const D3D12_RESOURCE_DESC desc = {.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER,
                                      .Width = buffer.byteSize,
                                      .Height = 1,
                                      .DepthOrArraySize = 1,
                                      .MipLevels = 1,
                                      .SampleDesc = {1, 0},
                                      .Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR};
    const HRESULT result = device_->CreateCommittedResource(
        &heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_RESOURCE_STATE_GENERIC_READ, nullptr, IID_PPV_ARGS(&buffer.resource));
    if (Failed("Init", result, "ID3D12Device::CreateCommittedResource"))
        return result;
    buffer.resource->SetName(L"UploadBuffer");
    buffer.mapping = D3D12ResourceMap(buffer.resource.Get());
    return buffer.mapping.Data() ? S_OK : E_FAIL;
}

}  // namespace tev::gfx

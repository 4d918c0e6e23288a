#pragma once

#include <d3d12.h>

#include <map>
#include <memory>

#include "gpu/copyengine/D3D12CopyEngine.h"
#include "gpu/upload/D3D12ResourceMap.h"
#include "gpu/upload/UploadBufferPool.h"

namespace tev::gfx {

// A buffer on the upload heap, mapped for all its life. Each use lays its rows out anew.
struct D3D12UploadBuffer : UploadBuffer {
    static constexpr const char* kCreatedBy = "CreateUploadBuffer";

    ComPtr<ID3D12Resource> resource;
    D3D12ResourceMap mapping;
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT layout = {};

    static uint64_t RowPitch(uint32_t width) {
        constexpr uint64_t kAlignment = D3D12_TEXTURE_DATA_PITCH_ALIGNMENT;
        return (uint64_t{width} * kUploadBytesPerPixel + kAlignment - 1) / kAlignment * kAlignment;
    }

    bool Fits(uint32_t wantedWidth, uint32_t wantedHeight) const {
        return wantedHeight == 0 || RowPitch(wantedWidth) <= byteSize / wantedHeight;
    }

    MappedPixels Pixels() const { return {mapping.Data(), layout.Footprint.RowPitch}; }
};

// Gets its buffers back from the queues of a copy engine and its siblings.
class D3D12UploadBufferPool final : public UploadBufferPool<D3D12UploadBuffer> {
public:
    // The engine works on Direct3D 12.
    D3D12UploadBufferPool(const UploadPoolSettings& settings, const CopyEngine::D3D12CopyEngine& engine);
    ~D3D12UploadBufferPool();

    // For a copy on the queue of that type.
    UploadLease<D3D12UploadBuffer> GetUnusedUploadBuffer(D3D12_COMMAND_LIST_TYPE type, uint32_t width, uint32_t height);

private:
    HRESULT CreateUploadBuffer(D3D12UploadBuffer& buffer) override;
    HRESULT InitBuffer(D3D12UploadBuffer& buffer) const;

    ComPtr<ID3D12Device> device_;
    std::shared_ptr<CopyEngine::Direct3D12QueueManager> queues_;
    std::map<D3D12_COMMAND_LIST_TYPE, uint32_t> callbackIds_;
};

}  // namespace tev::gfx

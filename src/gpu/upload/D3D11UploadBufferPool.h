#pragma once

#include <d3d11.h>

#include <functional>
#include <memory>

#include "gpu/Resource11Tracker.h"
#include "gpu/upload/UploadBufferPool.h"

namespace tev::gfx {

// A staging texture that the CPU may read and write.
struct D3D11UploadBuffer : UploadBuffer {
    static constexpr const char* kCreatedBy = "CreateUploadBufferImpl";

    ComPtr<ID3D11Texture2D> resource;

    bool Fits(uint32_t wantedWidth, uint32_t wantedHeight) const {
        return width >= wantedWidth && height >= wantedHeight;
    }
};

// Gets its buffers back from the frame buffers' tracker.
class D3D11UploadBufferPool final : public UploadBufferPool<D3D11UploadBuffer> {
public:
    // `waitForFrameBuffers` executes the work of all frame buffers and waits for it.
    D3D11UploadBufferPool(const UploadPoolSettings& settings, ID3D11Device* device,
                          std::shared_ptr<Resource11Tracker> tracker, std::function<void()> waitForFrameBuffers);
    ~D3D11UploadBufferPool();

    UploadLease<D3D11UploadBuffer> GetUnusedUploadBuffer(uint32_t width, uint32_t height) {
        return Take(width, height, [this] { ExecuteAndWaitAllOperationQueue(); });
    }

    // So that completed work hands its buffers back. Its owner reports a failure.
    void ExecuteAndWaitAllOperationQueue() const { waitForFrameBuffers_(); }

    // The only one that hands its buffers back.
    const Resource11Tracker* GetTracker() const { return tracker_.get(); }

private:
    HRESULT CreateUploadBuffer(D3D11UploadBuffer& buffer) override;

    ComPtr<ID3D11Device> device_;
    std::shared_ptr<Resource11Tracker> tracker_;
    std::function<void()> waitForFrameBuffers_;
    uint32_t callbackId_;
};

}  // namespace tev::gfx

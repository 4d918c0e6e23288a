#include "gpu/upload/D3D11UploadBufferPool.h"

#include "gpu/Textures.h"

namespace tev::gfx {

D3D11UploadBufferPool::D3D11UploadBufferPool(const UploadPoolSettings& settings, ID3D11Device* device,
                                             std::shared_ptr<Resource11Tracker> tracker,
                                             std::function<void()> waitForFrameBuffers)
    : UploadBufferPool(settings),
      device_(device),
      tracker_(std::move(tracker)),
      waitForFrameBuffers_(std::move(waitForFrameBuffers)),
      callbackId_(tracker_->RegisterReleaseCallback([this](ID3D11Resource* resource) { OnGpuFinished(resource); })) {}

D3D11UploadBufferPool::~D3D11UploadBufferPool() {
    tracker_->UnregisterReleaseCallback(callbackId_);
}

HRESULT D3D11UploadBufferPool::CreateUploadBuffer(D3D11UploadBuffer& buffer) {
    const D3D11_TEXTURE2D_DESC desc = {.Width = buffer.width,
                                       .Height = buffer.height,
                                       .MipLevels = 1,
                                       .ArraySize = 1,
                                       .Format = settings_.format,
                                       .SampleDesc = {1, 0},
                                       .Usage = D3D11_USAGE_STAGING,
                                       .CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE};
    buffer.byteSize = uint64_t{buffer.width} * buffer.height * kUploadBytesPerPixel;
    const HRESULT result = CreateCheckedTexture2D(*device_.Get(), desc, &buffer.resource);
    ReportD3DError("tev::gfx::D3D11UploadBuffer::Init", result, "ID3D11Device::CreateTexture2D(SM)");
    ReportD3DError("CreateUploadBufferImpl", result, "D3D11UploadBuffer::Init");
    outOfMemory_ = result == E_OUTOFMEMORY;
    return Reported("GetUnusedUploadBuffer", result, "ID3D11Device::CreateUploadBuffer");
}

}  // namespace tev::gfx

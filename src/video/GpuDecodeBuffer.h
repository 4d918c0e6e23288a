#pragma once

#include "core/util/Edge.h"
#include "vistrel/IDecodeBuffer.h"

namespace tev::gfx {

// Names a surface or a texture, without a reference to it. The decoder library fills in the frame and the pitch.
template <DecodeBufferType Type>
class GpuDecodeBuffer final : public IDecodeBuffer {
public:
    explicit GpuDecodeBuffer(void* resource) : resource_(resource) {}

    void* Destroy(unsigned flags) override { return DestroyObject(this, flags); }
    void* GetResource() override { return resource_; }
    DecodeBufferInfo* GetFrameInfo(DecodeBufferInfo* result) override { return &(*result = info_); }
    DecodeBufferType GetType() override { return Type; }
    void SetResource(void* resource) override { resource_ = resource; }
    void SetFrameInfo(const _QWBitmapInfo* frame) override {
        if (frame)
            info_.frame = *frame;
    }
    void SetPitch(uint32_t pitch) override { info_.pitch = pitch; }
    bool Allocate(uint32_t /*size*/) override { return false; }
    bool Reset(uint32_t /*width*/, uint32_t /*height*/, _Colorspace /*format*/) override { return false; }

private:
    DecodeBufferInfo info_ = {};
    void* resource_;
};

using D3D9DecodeBuffer = GpuDecodeBuffer<DecodeBufferD3D9>;
using D3D11DecodeBuffer = GpuDecodeBuffer<DecodeBufferD3D11>;

}  // namespace tev::gfx

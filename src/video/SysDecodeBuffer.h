#pragma once

#include <memory>

#include "vistrel/IDecodeBuffer.h"

namespace tev::gfx {

// A picture in system memory: its own, or the caller's after SetResource.
class SysDecodeBuffer final : public IDecodeBuffer {
public:
    SysDecodeBuffer() = default;
    // Wraps the bits of a bitmap, to be read only.
    SysDecodeBuffer(const _QWBitmapInfo& frame, const void* bits, uint32_t pitch)
        : info_{frame, pitch, 0}, data_(const_cast<void*>(bits)) {}

    void* Destroy(unsigned flags) override;
    void* GetResource() override { return data_; }
    DecodeBufferInfo* GetFrameInfo(DecodeBufferInfo* result) override { return &(*result = info_); }
    DecodeBufferType GetType() override { return DecodeBufferSystem; }
    // Frees its own memory. The caller's is of no size that the buffer knows, a capacity of 0, until SetCapacity.
    void SetResource(void* resource) override;
    // Derives the pitch of the 24- and 32-bit formats; one that does not fit 32 bits becomes 0.
    void SetFrameInfo(const _QWBitmapInfo* frame) override;
    void SetPitch(uint32_t pitch) override { info_.pitch = pitch; }
    // Never shrinks, and reuses memory only as far as the capacity says that it reaches.
    bool Allocate(uint32_t size) override;
    // Leaves the frame's own format as SetFrameInfo set it.
    bool Reset(uint32_t width, uint32_t height, _Colorspace format) override;
    virtual void SetCapacity(uint32_t capacity) { info_.capacity = capacity; }

private:
    DecodeBufferInfo info_ = {};
    void* data_ = nullptr;
    std::unique_ptr<uint8_t[]> owned_;
};

}  // namespace tev::gfx

/*
 * Lets a test pass pixels it already has to code that expects a decode buffer. It hands out the
 * pointer and description it was given, and refuses to allocate or reset.
 */
#pragma once

#include "vistrel/IDecodeBuffer.h"

namespace test {

// A decode buffer of the host's own, in system memory that it does not own.
class LentPicture : public tev::gfx::IDecodeBuffer {
public:
    LentPicture(const tev::gfx::DecodeBufferInfo& description, const void* bits) : info(description), bits_(bits) {}

    // Frees nothing: the object and its pixels remain their creator's to release, and must outlive
    // their use.
    void* Destroy(unsigned) override { return this; }
    void* GetResource() override { return const_cast<void*>(bits_); }
    tev::gfx::DecodeBufferInfo* GetFrameInfo(tev::gfx::DecodeBufferInfo* result) override { return &(*result = info); }
    tev::gfx::DecodeBufferType GetType() override { return tev::gfx::DecodeBufferSystem; }
    void SetResource(void* bits) override { bits_ = bits; }
    void SetFrameInfo(const _QWBitmapInfo*) override {}
    void SetPitch(uint32_t) override {}
    bool Allocate(uint32_t) override { return false; }
    bool Reset(uint32_t, uint32_t, _Colorspace) override { return false; }

    tev::gfx::DecodeBufferInfo info;

private:
    const void* bits_;
};

}  // namespace test

#pragma once

#include "vistrel/Abi.h"
#include "vistrel/Types.h"

namespace tev::gfx {

enum DecodeBufferType : uint32_t { DecodeBufferSystem = 0, DecodeBufferD3D9 = 1, DecodeBufferD3D11 = 2 };

struct DecodeBufferInfo {
    _QWBitmapInfo frame;
    uint32_t pitch;
    uint32_t capacity;  // 0 for the GPU buffers
};
VISTREL_SIZE(DecodeBufferInfo, 40);
VISTREL_OFFSET(DecodeBufferInfo, pitch, 32);
VISTREL_OFFSET(DecodeBufferInfo, capacity, 36);

// A picture on its way from a decoder to a surface. The host may implement it too.
class IDecodeBuffer {
public:
    virtual void* Destroy(unsigned flags) = 0;
    // The pixels, an IDirect3DSurface9 or an ID3D11Texture2D, as GetType says.
    virtual void* GetResource() = 0;
    virtual DecodeBufferInfo* GetFrameInfo(DecodeBufferInfo* result) = 0;
    virtual DecodeBufferType GetType() = 0;
    // The caller keeps ownership.
    virtual void SetResource(void* resource) = 0;
    virtual void SetFrameInfo(const _QWBitmapInfo* frame) = 0;
    virtual void SetPitch(uint32_t pitch) = 0;
    virtual bool Allocate(uint32_t size) = 0;
    virtual bool Reset(uint32_t width, uint32_t height, _Colorspace format) = 0;

protected:
    ~IDecodeBuffer() = default;
};

inline DecodeBufferInfo FrameInfoOf(IDecodeBuffer& buffer) {
    DecodeBufferInfo info{};
    buffer.GetFrameInfo(&info);
    return info;
}

}  // namespace tev::gfx

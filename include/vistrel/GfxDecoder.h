#pragma once

#include "vistrel/IDecodeBuffer.h"

namespace tev::gfx {

enum class DecoderType : uint32_t {
    Software = 2,
    D3D9 = 3,
    D3D9HwOnlyCodec = 4,
    D3D11 = 6,
    D3D11HwOnlyCodec = 7,
    D3D11Av1 = 8,
    D3D11Software = 9,
};

// Comes initialised from GfxRenderer::CreateDecoder. Release it before its target surface and its renderer.
// `scale`, `opaque` and `flag` are carried to the decoder library unchanged.
class GfxDecoder {
public:
    virtual void* Destroy(unsigned flags) = 0;
    virtual void Release() = 0;
    virtual bool Initialize(_Colorspace source, const _QWRect* destination, float scale, IDecodeBuffer* buffer) = 0;
    virtual bool Terminate() = 0;
    // Returns the buffer to hand to GfxSurface::Render, and sets *decoded, when a picture was produced.
    virtual IDecodeBuffer* Decode(const uint8_t* bitstream, uint32_t size, float scale, void* opaque, uint8_t flag,
                                  bool expected, bool* decoded) = 0;
    virtual DecoderType GetDecoderType() const = 0;
    virtual _Codec GetCodec() const = 0;
    virtual _Colorspace GetColorspace() const = 0;
    virtual _QWRect* GetDestRect(_QWRect* result) const = 0;

protected:
    ~GfxDecoder() = default;
};

}  // namespace tev::gfx

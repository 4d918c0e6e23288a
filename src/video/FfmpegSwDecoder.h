#pragma once

#include "core/util/Edge.h"
#include "video/Decoder.h"

namespace tev::gfx {

// Decodes the default codec into system memory: the library decodes, and calls back to have the colours converted.
class FfmpegSwDecoder final : public Decoder {
public:
    explicit FfmpegSwDecoder(const DecoderOutputFormat& format) : Decoder(format) {}
    ~FfmpegSwDecoder() override { Terminate(); }

    bool Initialize(_Colorspace source, const _QWRect* destination, float scale, IDecodeBuffer* buffer) override;
    bool Terminate() override;
    IDecodeBuffer* Decode(const uint8_t* bitstream, uint32_t size, float scale, void* opaque, uint8_t flag,
                          bool expected, bool* decoded) override;
    DecoderType GetDecoderType() const override { return DecoderType::Software; }

private:
    bool OpenContextFor(_Colorspace source, float scale);
};

}  // namespace tev::gfx

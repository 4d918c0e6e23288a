// The part of CreateDecoder that the renderers share. Call both without the renderer lock, inside Guarded.
#pragma once

#include <span>

#include "renderer/Surface.h"
#include "video/DXVADecoder.h"

namespace tev::gfx {

// What the host passed to CreateDecoder.
struct DecoderRequest {
    _Codec codec;
    _Colorspace source;
    const _QWRect* destination;
    float scale;
    IDecodeBuffer* buffer;
};

// Initialised, and the caller's to release. Null on failure and for any codec but the default one.
GfxDecoder* CreateSoftwareDecoder(const DecoderRequest& request, const DecoderOutputFormat& format);

// The first of the candidates that starts, or else the software decoder, or else null. The host's buffer is passed on
// only where it is of the renderer's kind. LVB bypass ends unless the decoder can serve it or is off screen.
GfxDecoder* CreateBestDecoder(const DecoderRequest& request, const Surface& target,
                              std::span<const DecoderCandidate> candidates, const DecoderOutput& output);

}  // namespace tev::gfx

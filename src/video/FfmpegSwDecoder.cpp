/*
 * Decodes into a buffer in system memory that is reset for each frame. Initialize picks the buffer
 * and opens the context, Decode resets the buffer and runs the library with ColorConvertYuvToRgb
 * as its colour callback, and Terminate closes the context and returns the members to their
 * defaults. Nothing here loads the library, so KelvorDllInit must have succeeded before, or no
 * context opens. All three hold the decoder lock alone, as no renderer takes part.
 */
#include "video/FfmpegSwDecoder.h"

#include <new>

#include "core/Rect.h"
#include "core/log/Trace.h"
#include "video/ColorConvert.h"
#include "video/SysDecodeBuffer.h"

namespace tev::gfx {
namespace {

// That of the largest texture. The server chooses the size, and must not have gigabytes cleared for it.
constexpr int32_t kLargestSide = 16384;

// Leaves room for the conversion, which works on whole pairs of pixels.
uint32_t BufferExtent(uint32_t pictureExtent) {
    // An odd extent grows by 2, so that its last pixel has a partner: 5 gives 7, with room for the
    // sixth, while 6 stays 6.
    return pictureExtent % 2 == 0 ? pictureExtent : pictureExtent + 2;
}

}  // namespace

bool FfmpegSwDecoder::Initialize(_Colorspace source, const _QWRect* destination, float scale, IDecodeBuffer* buffer) {
    static constexpr char kName[] = "tev::gfx::FfmpegSwDecoder::Initialize";
    return Guarded(kName, false, [&] {
        const std::lock_guard lock(lock_);
        if (!destination)
            return Refuse("%s: Invalid param: no destination", kName);
        OwnedBuffer ownBuffer(buffer ? nullptr : new (std::nothrow) SysDecodeBuffer);
        if (!buffer && !ownBuffer)
            return Refuse("%s: failed to allocate SysDecodeBuffer", kName);
        if (outputFormat_.colorspace != ColorspaceRgb24 && outputFormat_.colorspace != ColorspaceRgb32)
            return Refuse("%s: Invalid color space", kName);

        // Nothing is changed until every check has passed, so a refused call leaves the current
        // buffer in use.
        UseBuffer(buffer, std::move(ownBuffer));
        destination_ = *destination;
        source_ = source;
        const bool open = context_ || OpenContextFor(source, scale);
        // Built after OpenContextFor, which may have changed the output from 32 to 24 bits. The
        // frame is the picture's own size, without the extra that Decode adds.
        const _QWBitmapInfo frame = {static_cast<uint32_t>(std::max(Width(destination_), 0)),
                                     static_cast<uint32_t>(std::max(Height(destination_), 0)),
                                     outputFormat_.colorspace};
        buffer_->SetFrameInfo(&frame);
        return open;
    });
}

// The context converts to the output that it was opened with for as long as it is open, whatever a later
// Initialize says the source is.
bool FfmpegSwDecoder::OpenContextFor(_Colorspace source, float scale) {
    // A 4:2:2 picture converts only to 24 bits.
    const _Colorspace output = source == ColorspaceYuv422 ? ColorspaceRgb24 : outputFormat_.colorspace;
    if (!OpenContext({.outputColorspace = output, .scale = scale}))
        return false;
    // Changed only once the context is open, so that Decode resets its buffer to the format that
    // the context converts to.
    outputFormat_.colorspace = output;
    return true;
}

bool FfmpegSwDecoder::Terminate() {
    static constexpr char kName[] = "tev::gfx::FfmpegSwDecoder::Terminate";
    Guarded(kName, [&] {
        const std::lock_guard lock(lock_);
        CloseContext(kName);
        Reset();
    });
    return true;
}

IDecodeBuffer* FfmpegSwDecoder::Decode(const uint8_t* bitstream, uint32_t size, float scale, void* opaque, uint8_t flag,
                                       bool expected, bool* decoded) {
    return Guarded<IDecodeBuffer*>("tev::gfx::FfmpegSwDecoder::Decode", nullptr, [&]() -> IDecodeBuffer* {
        const std::lock_guard lock(lock_);
        if (!bitstream || !opaque || !CanDecode() || std::max(Width(destination_), Height(destination_)) > kLargestSide)
            return nullptr;
        if (!expected)
            TRACE_ERROR("a frame that was not expected", size);
        // A GpuDecodeBuffer refuses Reset, so a host that passed one to Initialize gets null here.
        if (!buffer_->Reset(BufferExtent(Width(destination_)), BufferExtent(Height(destination_)),
                            outputFormat_.colorspace) ||
            !buffer_->GetResource())
            return nullptr;
        if (!DecodeFrame({.scale = scale,
                          .opaque = opaque,
                          .flag = flag,
                          .bitstream = bitstream,
                          .size = size,
                          .colorConvert = ColorConvertYuvToRgb}))
            return nullptr;
        if (decoded)
            *decoded = true;
        return buffer_;
    });
}

}  // namespace tev::gfx

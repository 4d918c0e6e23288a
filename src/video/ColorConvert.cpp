/*
 * Converts rectangles of a planar YUV picture to RGB in a decode buffer in system memory.
 * ColorConvertYuvToRgb looks up the converter for the pair of formats, and ConvertIntoBuffer
 * checks the pointers, the buffer's type, its room and its pitch before the first pixel is
 * written, so a refused call leaves the pixels as they were. FfmpegSwDecoder hands
 * ColorConvertYuvToRgb to the decoder library as its colour callback.
 */
#include "video/ColorConvert.h"

#include <span>

#include "core/Rect.h"
#include "core/log/Trace.h"
#include "core/util/Edge.h"
#include "video/color/YuvToRgb.h"

namespace tev::gfx {
namespace {

// Whether every pixel that the buffer describes is there to be written. A capacity of 0 is one that is not known.
bool HoldsPicture(const DecodeBufferInfo& info, uint32_t bytesPerPixel) {
    // Widened to 64 bits because the product can pass 32: a width of 1073741824 at 4 bytes would
    // wrap to 0, and then every pitch would seem wide enough.
    return info.pitch >= uint64_t{info.frame.width} * bytesPerPixel &&
           ReadsWithinCapacity(RectFromSize(info.frame.width, info.frame.height), bytesPerPixel * 8, info.pitch,
                               info.capacity);
}

bool ConvertIntoBuffer(const YuvToRgbConverterMap::Entry& entry, const int32_t steps[3], const uint8_t* const planes[3],
                       const _QWRect* rects, uint8_t count, IDecodeBuffer& destination) {
    // Nothing to convert counts as success, even with null pointers, so this test comes before the
    // one that refuses them.
    if (count == 0)
        return true;
    if (!rects || !steps || !planes || !planes[0] || !planes[1] || !planes[2]) {
        TRACE_ERROR("no rectangles or no planes");
        return false;
    }
    const DecodeBufferInfo info = FrameInfoOf(destination);
    auto* const pixels = static_cast<uint8_t*>(destination.GetResource());
    if (!pixels || destination.GetType() != DecodeBufferSystem || !HoldsPicture(info, entry.conversion.bytesPerPixel)) {
        TRACE_ERROR("the destination has no room for its picture", info.frame.width, info.frame.height, info.pitch);
        return false;
    }
    // The converter takes a signed pitch; a larger one would turn negative in the cast below.
    if (info.pitch > INT32_MAX) {
        TRACE_ERROR("the destination's pitch is more than a converter takes", info.pitch);
        return false;
    }

    // A converter fails only for a missing pointer or a negative pitch, both refused above: its result is not read.
    for (const _QWRect& rect : std::span(rects, count))
        entry.converter(info.frame.width, info.frame.height, &rect, steps, planes, static_cast<int32_t>(info.pitch),
                        pixels);
    return true;
}

}  // namespace

void ColorConvertInit() {
    TRACE_INFO("colour kernels chosen", BestKernels().name);
}

}  // namespace tev::gfx

bool ColorConvertYuvToRgb(_Colorspace sourceFormat, _Colorspace destinationFormat, const int32_t steps[3],
                          const uint8_t* const planes[3], const _QWRect* rects, uint8_t count,
                          tev::gfx::IDecodeBuffer* destination) {
    using namespace tev::gfx;
    return Guarded("ColorConvertYuvToRgb", false, [&] {
        const YuvToRgbConverterMap::Entry* entry = YuvToRgbConverterMap::Find(sourceFormat, destinationFormat);
        if (!destination || !entry) {
            TRACE_ERROR("no destination or no such conversion", destination != nullptr, sourceFormat,
                        destinationFormat);
            return false;
        }
        return ConvertIntoBuffer(*entry, steps, planes, rects, count, *destination);
    });
}

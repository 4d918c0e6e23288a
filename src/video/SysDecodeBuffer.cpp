/*
 * Holds a picture in memory that is its own or borrowed. data_ is the pointer in use, and owned_
 * is set only while that memory is the buffer's own. Reset works out the pitch and the size, then
 * leaves the memory to Allocate.
 */
#include "video/SysDecodeBuffer.h"

#include <new>

#include "core/PixelFormats.h"
#include "core/util/Edge.h"

namespace tev::gfx {
namespace {

bool IsRgb(_Colorspace format) {
    return format == ColorspaceRgb24 || format == ColorspaceRgb32;
}

}  // namespace

void* SysDecodeBuffer::Destroy(unsigned flags) {
    return DestroyObject(this, flags);
}

void SysDecodeBuffer::SetResource(void* resource) {
    // Handing back the buffer's own pointer must not free the memory behind it.
    if (resource == data_)
        return;
    owned_.reset();
    data_ = resource;
    info_.capacity = 0;
}

void SysDecodeBuffer::SetFrameInfo(const _QWBitmapInfo* frame) {
    if (!frame)
        return;
    info_.frame = *frame;
    if (IsRgb(frame->colorspace)) {
        const uint64_t pitch = DibPitch(*frame);
        info_.pitch = pitch <= UINT32_MAX ? static_cast<uint32_t>(pitch) : 0;
    }
}

bool SysDecodeBuffer::Allocate(uint32_t size) {
    if (!data_ || info_.capacity < size) {
        // Freed first, so that the two blocks never exist at once; the old pixels are lost.
        owned_.reset();
        owned_.reset(new (std::nothrow) uint8_t[size]());
        data_ = owned_.get();
        info_.capacity = data_ ? size : 0;
    }
    return data_ != nullptr;
}

bool SysDecodeBuffer::Reset(uint32_t width, uint32_t height, _Colorspace format) {
    const uint64_t pitch = DibPitch({width, height, format});
    // The pitch is tested first, which keeps the 64-bit product from overflowing.
    if (!IsRgb(format) || pitch > UINT32_MAX || pitch * height > UINT32_MAX)
        return false;
    info_.pitch = static_cast<uint32_t>(pitch);
    info_.frame.width = width;
    info_.frame.height = height;
    return Allocate(info_.pitch * height);
}

}  // namespace tev::gfx

// What the arguments of the drawing commands mean.
#pragma once

#include "vistrel/Types.h"

namespace tev::gfx {

constexpr uint8_t kRop3SourceCopy = 0xCC;

constexpr bool Rop3UsesPattern(uint8_t rop3) {
    return (rop3 >> 4) != (rop3 & 0x0F);
}

constexpr bool Rop3UsesSource(uint8_t rop3) {
    return ((rop3 >> 2) & 0x33) != (rop3 & 0x33);
}

constexpr bool IsVideoCodec(_Codec codec) {
    return codec == CodecDefault || codec == CodecHwOnly || codec == CodecAv1;
}

// A hint that names no codec is neither of these.
constexpr bool IsVideoHint(const _QWDrawHint* hint) {
    return hint && (hint->flags & _QWDrawHint::kCodecApplies) && IsVideoCodec(hint->codec);
}

constexpr bool IsNonVideoHint(const _QWDrawHint* hint) {
    return hint && (hint->flags & _QWDrawHint::kCodecApplies) && !IsVideoCodec(hint->codec);
}

}  // namespace tev::gfx

#pragma once

#include <d3d9.h>

#include "vistrel/Types.h"

namespace tev::gfx {

// ColorspaceNone for a code that the protocol does not have.
constexpr _Colorspace ToColorspace(uint32_t code) {
    return code <= Colorspace10Bit ? static_cast<_Colorspace>(code) : ColorspaceNone;
}

// 0 for a format that is not a packed bitmap's.
uint32_t BitsPerPixel(_Colorspace colorspace);

// The pitch that the host's graphics table assumes for the bitmap: whole rows, padded to four bytes.
uint64_t DibPitch(const _QWBitmapInfo& info);

// Bytes per pixel; 0, logged, for a format that is not supported.
uint32_t D3DFormatToBPP(D3DFORMAT format);

D3DFORMAT ColorSpaceToD3DFormat(_Colorspace colorspace);
_Colorspace D3DFormatToColorSpace(D3DFORMAT format);

}  // namespace tev::gfx

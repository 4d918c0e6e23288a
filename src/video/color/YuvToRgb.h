#pragma once

#include "video/color/Kernels.h"

namespace tev::gfx {

struct YuvPicture {
    const uint8_t* y;
    const uint8_t* cb;
    const uint8_t* cr;
    ptrdiff_t yStep;  // in a 4:4:4 picture, the step of all three planes
    ptrdiff_t cbStep;
    ptrdiff_t crStep;
};

struct RgbPicture {
    uint8_t* pixels;
    size_t pitch;
    uint32_t width;
    uint32_t height;
};

// Null for a pair that is not converted.
const YuvConversion* FindYuvConversion(_Colorspace source, _Colorspace destination);

// Converts `rect`, grown to even edges, as far as it lies in the destination. Both pictures have the same coordinates.
void ConvertYuvRect(const YuvConversion& conversion, const YuvPicture& source, const RECT& rect,
                    const RgbPicture& destination, const Kernels& kernels = BestKernels());

}  // namespace tev::gfx

#pragma once

#include <array>
#include <utility>

#include "video/color/Kernels.h"

namespace tev::gfx {

// What a converter gives back.
constexpr int32_t kYuvToRgbDone = 0;
constexpr int32_t kYuvToRgbNoPicture = -1;  // a missing pointer or rectangle, or a negative pitch

// Converts `rect`, grown to even edges, as far as it lies in a destination of `width` x `height` pixels; both pictures
// have the same coordinates. In 4:4:4 every plane has the step of the first.
template <_Colorspace Source, _Colorspace Destination>
int32_t YuvToRgb(uint32_t width, uint32_t height, const _QWRect* rect, const int32_t steps[3],
                 const uint8_t* const planes[3], int32_t pitch, uint8_t* destination, const Kernels& kernels);

// The same with the kernels chosen for this CPU.
template <_Colorspace Source, _Colorspace Destination>
int32_t YuvToRgb(uint32_t width, uint32_t height, const _QWRect* rect, const int32_t steps[3],
                 const uint8_t* const planes[3], int32_t pitch, uint8_t* destination) {
    return YuvToRgb<Source, Destination>(width, height, rect, steps, planes, pitch, destination, BestKernels());
}

// The converter of each pair that is converted. A constant table, searched once per call, stands in for a map that
// would be built on first use.
class YuvToRgbConverterMap {
public:
    using Converter = int32_t (*)(uint32_t width, uint32_t height, const _QWRect* rect, const int32_t steps[3],
                                  const uint8_t* const planes[3], int32_t pitch, uint8_t* destination);
    // With a set of kernels of the caller's choice, so that the sets can be compared.
    using KernelsConverter = int32_t (*)(uint32_t width, uint32_t height, const _QWRect* rect, const int32_t steps[3],
                                         const uint8_t* const planes[3], int32_t pitch, uint8_t* destination,
                                         const Kernels& kernels);

    struct Entry {
        YuvConversion conversion;
        Converter converter;
        KernelsConverter withKernels;
    };

    // Null for a pair that is not converted.
    static const Entry* Find(_Colorspace source, _Colorspace destination);

    static constexpr std::array<Entry, kYuvConversions.size()> kEntries =
        []<size_t... Index>(std::index_sequence<Index...>) {
            return std::array<Entry, sizeof...(Index)>{Entry{
                kYuvConversions[Index], &YuvToRgb<kYuvConversions[Index].source, kYuvConversions[Index].destination>,
                &YuvToRgb<kYuvConversions[Index].source, kYuvConversions[Index].destination>}...};
        }(std::make_index_sequence<kYuvConversions.size()>());
};

}  // namespace tev::gfx

#pragma once

#include <array>
#include <utility>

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

// Converts `rect`, grown to even edges, as far as it lies in the destination. Both pictures have the same coordinates.
void ConvertYuvRect(const YuvConversion& conversion, const YuvPicture& source, const RECT& rect,
                    const RgbPicture& destination, const Kernels& kernels = BestKernels());

// The entry of kYuvConversions for a pair. Asked for a pair that is not there, it does not compile.
consteval const YuvConversion& YuvConversionOf(_Colorspace source, _Colorspace destination) {
    for (const YuvConversion& conversion : kYuvConversions) {
        if (conversion.source == source && conversion.destination == destination)
            return conversion;
    }
    throw "not a pair that is converted";
}

// What a converter gives back.
constexpr int32_t kYuvToRgbDone = 0;
constexpr int32_t kYuvToRgbNoPicture = -1;  // a missing pointer or rectangle, or a negative pitch

// ConvertYuvRect for callers that have the pictures in parts: YuvToRgb<Source, Destination> is this with the pair's
// conversion, and is what the table holds. The destination is `width` x `height` pixels; in 4:4:4 every plane has the
// step of the first.
int32_t YuvToRgb(const YuvConversion& conversion, uint32_t width, uint32_t height, const _QWRect* rect,
                 const int32_t steps[3], const uint8_t* const planes[3], int32_t pitch, uint8_t* destination);

template <_Colorspace Source, _Colorspace Destination>
int32_t YuvToRgb(uint32_t width, uint32_t height, const _QWRect* rect, const int32_t steps[3],
                 const uint8_t* const planes[3], int32_t pitch, uint8_t* destination) {
    return YuvToRgb(YuvConversionOf(Source, Destination), width, height, rect, steps, planes, pitch, destination);
}

// The converter of each pair of kYuvConversions. A constant table, searched once per call, stands in for a map that
// would be built on first use.
class YuvToRgbConverterMap {
public:
    using Converter = int32_t (*)(uint32_t width, uint32_t height, const _QWRect* rect, const int32_t steps[3],
                                  const uint8_t* const planes[3], int32_t pitch, uint8_t* destination);

    struct Entry {
        const YuvConversion& conversion;
        Converter converter;
    };

    // Null for a pair that is not converted.
    static const Entry* Find(_Colorspace source, _Colorspace destination);

private:
    static constexpr std::array<Entry, kYuvConversions.size()> kEntries = []<size_t... Index>(
                                                                              std::index_sequence<Index...>) {
        return std::array<Entry, sizeof...(Index)>{Entry{
            kYuvConversions[Index], &YuvToRgb<kYuvConversions[Index].source, kYuvConversions[Index].destination>}...};
    }(std::make_index_sequence<kYuvConversions.size()>());
};

}  // namespace tev::gfx

#include "video/color/YuvToRgb.h"

#include "core/Rect.h"

namespace tev::gfx {
namespace {

RECT GrownToEven(const RECT& rect) {
    return RectFromEdges(rect.left & ~1, rect.top & ~1, (int64_t{rect.right} + 1) & ~1,
                         (int64_t{rect.bottom} + 1) & ~1);
}

// Grown to even edges, the rectangle would reach one pixel past an odd edge of the destination; it stops there.
void ConvertRect(const YuvConversion& conversion, const int32_t steps[3], const uint8_t* const planes[3],
                 const RECT& rect, size_t pitch, uint8_t* destination, uint32_t width, uint32_t height,
                 const Kernels& kernels) {
    const RECT bounds = RectFromSize(width, height);
    const RECT area = Intersection(GrownToEven(Intersection(rect, bounds)), bounds);
    const size_t areaWidth = Width(area);
    const Kernels::YuvKernel kernel = kernels.For(areaWidth).yuv[IndexOf(conversion)];

    const bool subsampled = conversion.chromaWidth > 1;
    const ptrdiff_t yStep = steps[0];
    const ptrdiff_t cbStep = subsampled ? steps[1] : yStep;
    const ptrdiff_t crStep = subsampled ? steps[2] : yStep;
    const ptrdiff_t left = area.left;
    const ptrdiff_t chromaLeft = left / conversion.chromaWidth;
    const auto luma = [&](ptrdiff_t row) { return planes[0] + row * yStep + left; };
    const auto out = [&](size_t row) { return destination + row * pitch + left * conversion.bytesPerPixel; };

    ptrdiff_t chromaRow = ptrdiff_t{area.top} / conversion.chromaHeight;
    for (ptrdiff_t row = area.top; row < area.bottom; row += conversion.chromaHeight, ++chromaRow) {
        // An odd last row is its own partner.
        const ptrdiff_t partner = std::min<ptrdiff_t>(row + 1, area.bottom - 1);
        kernel({{luma(row), luma(partner)},
                planes[1] + chromaRow * cbStep + chromaLeft,
                planes[2] + chromaRow * crStep + chromaLeft,
                {out(row), out(partner)}},
               areaWidth);
    }
}

constexpr const YuvConversion& ConversionOf(_Colorspace source, _Colorspace destination) {
    return *std::ranges::find_if(kYuvConversions, [&](const YuvConversion& conversion) {
        return conversion.source == source && conversion.destination == destination;
    });
}

}  // namespace

template <_Colorspace Source, _Colorspace Destination>
int32_t YuvToRgb(uint32_t width, uint32_t height, const _QWRect* rect, const int32_t steps[3],
                 const uint8_t* const planes[3], int32_t pitch, uint8_t* destination, const Kernels& kernels) {
    if (!rect || !steps || !planes || !planes[0] || !planes[1] || !planes[2] || pitch < 0 || !destination)
        return kYuvToRgbNoPicture;
    ConvertRect(ConversionOf(Source, Destination), steps, planes, *rect, static_cast<size_t>(pitch), destination, width,
                height, kernels);
    return kYuvToRgbDone;
}

#define VISTREL_YUV_TO_RGB(source, destination)                                                          \
    template int32_t YuvToRgb<source, destination>(uint32_t, uint32_t, const _QWRect*, const int32_t[3], \
                                                   const uint8_t* const[3], int32_t, uint8_t*, const Kernels&)
VISTREL_YUV_TO_RGB(ColorspaceYuv420, ColorspaceRgb32);
VISTREL_YUV_TO_RGB(ColorspaceYuv420, ColorspaceRgb24);
VISTREL_YUV_TO_RGB(ColorspaceYuv422, ColorspaceRgb24);
VISTREL_YUV_TO_RGB(ColorspaceYuv444Rgb, ColorspaceRgb32);
VISTREL_YUV_TO_RGB(ColorspaceYuv444Rgb, ColorspaceRgb24);
VISTREL_YUV_TO_RGB(ColorspaceYuv444Bgr, ColorspaceRgb32);
VISTREL_YUV_TO_RGB(ColorspaceYuv444Bgr, ColorspaceRgb24);
#undef VISTREL_YUV_TO_RGB

const YuvToRgbConverterMap::Entry* YuvToRgbConverterMap::Find(_Colorspace source, _Colorspace destination) {
    for (const Entry& entry : kEntries) {
        if (entry.conversion.source == source && entry.conversion.destination == destination)
            return &entry;
    }
    return nullptr;
}

}  // namespace tev::gfx

#include "video/color/YuvToRgb.h"

#include "core/Rect.h"

namespace tev::gfx {
namespace {

RECT GrownToEven(const RECT& rect) {
    return RectFromEdges(rect.left & ~1, rect.top & ~1, (int64_t{rect.right} + 1) & ~1,
                         (int64_t{rect.bottom} + 1) & ~1);
}

}  // namespace

// Grown to even edges, the rectangle would reach one pixel past an odd edge of the destination; it stops there.
void ConvertYuvRect(const YuvConversion& conversion, const YuvPicture& source, const RECT& rect,
                    const RgbPicture& destination, const Kernels& kernels) {
    const RECT bounds = RectFromSize(destination.width, destination.height);
    const RECT area = Intersection(GrownToEven(Intersection(rect, bounds)), bounds);
    const size_t width = Width(area);
    const Kernels::YuvKernel kernel = kernels.For(width).yuv[IndexOf(conversion)];

    const bool subsampled = conversion.chromaWidth > 1;
    const ptrdiff_t cbStep = subsampled ? source.cbStep : source.yStep;
    const ptrdiff_t crStep = subsampled ? source.crStep : source.yStep;
    const ptrdiff_t left = area.left;
    const ptrdiff_t chromaLeft = left / conversion.chromaWidth;
    const auto luma = [&](ptrdiff_t row) { return source.y + row * source.yStep + left; };
    const auto out = [&](size_t row) {
        return destination.pixels + row * destination.pitch + left * conversion.bytesPerPixel;
    };

    ptrdiff_t chromaRow = ptrdiff_t{area.top} / conversion.chromaHeight;
    for (ptrdiff_t row = area.top; row < area.bottom; row += conversion.chromaHeight, ++chromaRow) {
        // An odd last row is its own partner.
        const ptrdiff_t partner = std::min<ptrdiff_t>(row + 1, area.bottom - 1);
        kernel({{luma(row), luma(partner)},
                source.cb + chromaRow * cbStep + chromaLeft,
                source.cr + chromaRow * crStep + chromaLeft,
                {out(row), out(partner)}},
               width);
    }
}

int32_t YuvToRgb(const YuvConversion& conversion, uint32_t width, uint32_t height, const _QWRect* rect,
                 const int32_t steps[3], const uint8_t* const planes[3], int32_t pitch, uint8_t* destination) {
    if (!rect || !steps || !planes || !planes[0] || !planes[1] || !planes[2] || pitch < 0 || !destination)
        return kYuvToRgbNoPicture;
    ConvertYuvRect(conversion, {planes[0], planes[1], planes[2], steps[0], steps[1], steps[2]}, *rect,
                   {destination, static_cast<size_t>(pitch), width, height});
    return kYuvToRgbDone;
}

const YuvToRgbConverterMap::Entry* YuvToRgbConverterMap::Find(_Colorspace source, _Colorspace destination) {
    for (const Entry& entry : kEntries) {
        if (entry.conversion.source == source && entry.conversion.destination == destination)
            return &entry;
    }
    return nullptr;
}

}  // namespace tev::gfx

#include "video/color/YuvToRgb.h"

#include "core/Rect.h"

namespace tev::gfx {
namespace {

RECT GrownToEven(const RECT& rect) {
    return RectFromEdges(rect.left & ~1, rect.top & ~1, (int64_t{rect.right} + 1) & ~1,
                         (int64_t{rect.bottom} + 1) & ~1);
}

}  // namespace

const YuvConversion* FindYuvConversion(_Colorspace source, _Colorspace destination) {
    for (const YuvConversion& conversion : kYuvConversions) {
        if (conversion.source == source && conversion.destination == destination)
            return &conversion;
    }
    return nullptr;
}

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

}  // namespace tev::gfx

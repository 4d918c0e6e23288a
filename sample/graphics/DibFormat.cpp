#include "sample/graphics/DibFormat.h"

#include <stdexcept>

#include "sample/Image.h"
#include "sample/graphics/Area.h"

namespace sample {
namespace {

WORD BitsPerPixel(_Colorspace colorspace) {
    switch (colorspace) {
        case ColorspaceMonochrome:
            return 1;
        case Colorspace8bppPalette:
            return 8;
        case Colorspace16bpp555:
        case Colorspace16bpp565:
            return 16;
        case ColorspaceRgb24:
            return 24;
        case ColorspaceRgb32:
            return 32;
        default:
            throw std::invalid_argument("GDI has no such pixel format");
    }
}

}  // namespace

DibFormat::DibFormat(const _QWBitmapInfo& info, const Palette& palette) {
    header_ = {.biSize = sizeof(header_), .biPlanes = 1, .biBitCount = BitsPerPixel(info.colorspace)};
    header_.biWidth = static_cast<LONG>(info.width);
    if (info.width == 0 || info.height == 0 || info.width > Area::kLimit || info.height > Area::kLimit ||
        Pitch() * info.height > INT32_MAX)
        throw std::invalid_argument("GDI has no bitmap of that size");
    SetHeight(static_cast<int>(info.height));

    if (info.colorspace == ColorspaceMonochrome) {
        AddColor(info.colorTable ? palette.Resolve(info.colorTable[0]) : RGB(0, 0, 0));
        AddColor(info.colorTable ? palette.Resolve(info.colorTable[1]) : RGB(255, 255, 255));
    } else if (info.colorspace == Colorspace8bppPalette) {
        for (const _QWPaletteEntry& entry : palette.entries)
            AddColor(RGB(entry.red, entry.green, entry.blue));
    } else if (info.colorspace == Colorspace16bpp565) {
        header_.biCompression = BI_BITFIELDS;
        for (const uint32_t mask : {0xF800, 0x07E0, 0x001F})
            colors_[colorCount_++] = mask;
    }
}

void DibFormat::AddColor(COLORREF color) {
    colors_[colorCount_++] = PixelOf(GetRValue(color), GetGValue(color), GetBValue(color));
}

}  // namespace sample

#include "core/PixelFormats.h"

#include "core/log/Log.h"

namespace tev::gfx {
namespace {

struct PixelFormat {
    _Colorspace colorspace;
    D3DFORMAT d3dFormat;
    uint32_t bitsPerPixel;
};

constexpr PixelFormat kPixelFormats[] = {
    {ColorspaceRgb32, D3DFMT_X8R8G8B8, 32},    {ColorspaceRgb32, D3DFMT_A8R8G8B8, 32},
    {ColorspaceRgb24, D3DFMT_R8G8B8, 24},      {Colorspace16bpp565, D3DFMT_R5G6B5, 16},
    {Colorspace16bpp555, D3DFMT_X1R5G5B5, 16}, {Colorspace8bppPalette, D3DFMT_P8, 8},
    {ColorspaceMonochrome, D3DFMT_UNKNOWN, 1},
};

template <class Key>
PixelFormat Find(Key PixelFormat::* field, Key key) {
    for (const PixelFormat& format : kPixelFormats) {
        if (format.*field == key)
            return format;
    }
    return {};
}

}  // namespace

uint32_t BitsPerPixel(_Colorspace colorspace) {
    return Find(&PixelFormat::colorspace, colorspace).bitsPerPixel;
}

uint64_t DibPitch(const _QWBitmapInfo& info) {
    return (uint64_t{info.width} * BitsPerPixel(info.colorspace) + 31) / 32 * 4;
}

uint32_t D3DFormatToBPP(D3DFORMAT format) {
    const uint32_t bytes = Find(&PixelFormat::d3dFormat, format).bitsPerPixel / 8;
    if (bytes == 0)
        LogError("%s :: Not a valid supported source color format %d.", "tev::gfx::D3DFormatToBPP", format);
    return bytes;
}

D3DFORMAT ColorSpaceToD3DFormat(_Colorspace colorspace) {
    return Find(&PixelFormat::colorspace, colorspace).d3dFormat;
}

_Colorspace D3DFormatToColorSpace(D3DFORMAT format) {
    return format == D3DFMT_UNKNOWN ? ColorspaceNone : Find(&PixelFormat::d3dFormat, format).colorspace;
}

}  // namespace tev::gfx

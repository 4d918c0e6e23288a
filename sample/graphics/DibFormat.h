#pragma once

#include <windows.h>

#include <array>

#include "vistrel/Types.h"

namespace sample {

struct Palette {
    std::array<_QWPaletteEntry, 256> entries{};

    COLORREF Resolve(_QWColor color) const {
        if (color.kind != _QWColorKind::PaletteIndex)
            return RGB(color.red, color.green, color.blue);
        const _QWPaletteEntry& entry = entries[color.red];
        return RGB(entry.red, entry.green, entry.blue);
    }
};

// A bitmap's description as GDI wants it. The pixels of an 8-bit bitmap are indices into the palette; a monochrome one
// without a colour table is black and white.
class DibFormat {
public:
    // Throws when the description is not that of an RGB, palette or monochrome bitmap of a size that GDI can hold.
    DibFormat(const _QWBitmapInfo& info, const Palette& palette);

    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&header_); }
    size_t InfoSize() const { return sizeof(header_) + colorCount_ * sizeof(RGBQUAD); }
    size_t Pitch() const { return (static_cast<size_t>(header_.biWidth) * header_.biBitCount + 31) / 32 * 4; }
    void SetHeight(int rows) { header_.biHeight = -rows; }

private:
    void AddColor(COLORREF color);

    BITMAPINFOHEADER header_{};
    uint32_t colors_[256];  // follows the header, as in a BITMAPINFO
    size_t colorCount_ = 0;
};

}  // namespace sample

/*
 * Holds a picture in memory and cuts, fills and joins such pictures by clipped copying. The pixels
 * lie row after row in one vector, so its size must stay width times height, and At, Pitch and
 * Info rely on that layout. At checks nothing; Paste and Fill clip their loops before they use it,
 * and Crop is a Paste into a new black image.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "vistrel/Types.h"

namespace sample {

// 0x00RRGGBB, which in memory is ColorspaceRgb32.
using Pixel = uint32_t;

constexpr Pixel kRgbMask = 0xFFFFFF;

// Each part must be at most 255, or it spills into its neighbour: a green of 256 sets bit 16, the
// lowest bit of red.
constexpr Pixel PixelOf(uint32_t red, uint32_t green, uint32_t blue) {
    return red << 16 | green << 8 | blue;
}

constexpr _QWColor ColorOf(Pixel pixel) {
    return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel),
            _QWColorKind::Rgb};
}

constexpr RECT RectAt(int x, int y, int width, int height) {
    return {x, y, x + width, y + height};
}

// Rows run from top to bottom, without padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;

    Image() = default;
    Image(int columns, int rows, Pixel color = 0)
        : width(columns), height(rows), pixels(static_cast<size_t>(columns) * rows, color) {}

    Pixel& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    Pixel At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    RECT Bounds() const { return {0, 0, width, height}; }
    uint32_t Pitch() const { return width * sizeof(Pixel); }
    _QWBitmapInfo Info() const {
        return {static_cast<uint32_t>(width), static_cast<uint32_t>(height), ColorspaceRgb32};
    }

    // These three leave out whatever lies outside the image; in a crop it is black.
    void Paste(const Image& source, int left, int top) {
        // With top = -2, a source of 5 rows and 10 rows here, y runs from 0 to 2 and reads the
        // source's rows 2 to 4.
        for (int y = std::max(top, 0); y < std::min(top + source.height, height); ++y) {
            for (int x = std::max(left, 0); x < std::min(left + source.width, width); ++x)
                At(x, y) = source.At(x - left, y - top);
        }
    }

    void Fill(const RECT& area, Pixel color) {
        for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, height); ++y) {
            for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, width); ++x)
                At(x, y) = color;
        }
    }

    Image Crop(const RECT& area) const {
        Image part(area.right - area.left, area.bottom - area.top);
        part.Paste(*this, -area.left, -area.top);
        return part;
    }

    // Compares all 32 bits of a pixel, the unused top byte included.
    bool operator==(const Image&) const = default;
};

}  // namespace sample

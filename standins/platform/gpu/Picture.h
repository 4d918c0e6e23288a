// Pixels of four bytes in memory, and their way into and out of Wine's Direct3D 11 textures.
#pragma once

#include <windows.h>

#include <d3d11.h>

#include <cstdint>
#include <vector>

namespace standins {

inline SIZE SizeOf(const RECT& area) {
    return {area.right - area.left, area.bottom - area.top};
}

inline RECT RectAt(POINT corner, SIZE size) {
    return {corner.x, corner.y, corner.x + size.cx, corner.y + size.cy};
}

inline RECT WholeRect(uint64_t width, uint64_t height) {
    return {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
}

inline uint64_t BytesIn(const RECT& area) {
    return sizeof(uint32_t) * SizeOf(area).cx * SizeOf(area).cy;
}

inline bool Contains(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && inner.left <= inner.right && inner.right <= outer.right &&
           outer.top <= inner.top && inner.top <= inner.bottom && inner.bottom <= outer.bottom;
}

inline bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// For D3D11_BOX and D3D12_BOX. A coordinate beyond the range of LONG turns negative, and so fails Contains.
template <class Box>
RECT RectOf(const Box& box) {
    return {static_cast<LONG>(box.left), static_cast<LONG>(box.top), static_cast<LONG>(box.right),
            static_cast<LONG>(box.bottom)};
}

// Whether a copy of `size` to (x, y) stays inside `bounds`, which start at the origin.
inline bool Fits(const RECT& bounds, uint64_t x, uint64_t y, SIZE size) {
    return x + size.cx <= static_cast<uint64_t>(bounds.right) && y + size.cy <= static_cast<uint64_t>(bounds.bottom);
}

// The limit is the same for Direct3D 9, 11 and 12.
inline bool IsTextureSize(uint64_t width, uint64_t height) {
    constexpr uint64_t kLargestSide = D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION;
    return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide;
}

D3D11_BOX BoxOf(const RECT& area);

// The formats that the stand-ins can hold and show.
bool IsCoveredFormat(DXGI_FORMAT format);
uint32_t PackColor(const float (&rgba)[4], DXGI_FORMAT format);
uint32_t ToBgra8(uint32_t pixel, DXGI_FORMAT format);

struct PixelView {
    uint32_t* Row(LONG y) const { return first + y * stride; }
    PixelView Part(const RECT& area) const { return {Row(area.top) + area.left, stride, SizeOf(area)}; }
    void CopyFrom(const PixelView& source) const;

    uint32_t* first;
    size_t stride;  // in pixels
    SIZE size;
};

struct Picture {
    explicit Picture(SIZE pictureSize = {}, uint32_t fill = 0)
        : size(pictureSize), pixels(static_cast<size_t>(size.cx) * size.cy, fill) {}

    RECT Bounds() const { return RectAt({}, size); }
    PixelView View() { return {pixels.data(), static_cast<size_t>(size.cx), size}; }

    SIZE size;
    std::vector<uint32_t> pixels;
};

// Both go through the immediate context, in order with the program's work there.
Picture ReadTexture(ID3D11Texture2D* texture, const RECT& area);
void WriteTexture(ID3D11Texture2D* texture, const RECT& area, const PixelView& pixels);

}  // namespace standins

#pragma once

#include <d3d11.h>

#include "core/Rect.h"

namespace tev::gfx {

constexpr _QWPoint TopLeft(const RECT& rect) {
    return {rect.left, rect.top};
}

// The rectangle of the same size whose top left is `point`.
constexpr RECT PlacedAt(const RECT& rect, _QWPoint point) {
    return RectFromPositionSize(point.x, point.y, Width(rect), Height(rect));
}

// Both ends must lie inside their textures.
inline void CopyRect(ID3D11DeviceContext* context, ID3D11Resource* destination, _QWPoint point, ID3D11Resource* source,
                     const RECT& rect) {
    const D3D11_BOX box = {static_cast<UINT>(rect.left),  static_cast<UINT>(rect.top),    0,
                           static_cast<UINT>(rect.right), static_cast<UINT>(rect.bottom), 1};
    context->CopySubresourceRegion(destination, 0, point.x, point.y, 0, source, 0, &box);
}

}  // namespace tev::gfx

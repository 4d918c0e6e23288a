/*
 * Prints rectangles, render results and sizes as readable text in failure messages; the PixelSize
 * operator sits in that type's namespace, where argument-dependent lookup finds it.
 */
#pragma once

#include <ostream>

#include "core/Rect.h"

inline std::ostream& operator<<(std::ostream& out, const RECT& rect) {
    return out << '{' << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << '}';
}

inline std::ostream& operator<<(std::ostream& out, RenderResult result) {
    return out << "RenderResult " << static_cast<int>(result);
}

namespace tev::gfx {

inline std::ostream& operator<<(std::ostream& out, const PixelSize& size) {
    return out << size.width << " x " << size.height;
}

}  // namespace tev::gfx

// The geometry of paths and gradients. Their bounds end on the largest coordinates, not after them.
#pragma once

#include <optional>
#include <span>

#include "vistrel/Types.h"

namespace tev::gfx {

// The bounds of no points.
constexpr RECT kNoBounds = {INT32_MAX, INT32_MAX, 0, 0};

class PathPen {
public:
    virtual void MoveTo(_QWPoint /*point*/) {}
    virtual void LineTo(_QWPoint /*point*/) {}
    virtual void EndPath() {}
};

// Leads the pen along the path and returns the bounds; nothing when it comes to a missing array.
// The pen stops at the ends of the 32-bit range.
std::optional<RECT> WalkPath(const _QWPath& path, PathPen& pen);
std::optional<RECT> PathBounds(const _QWPath& path);

RECT VertexBounds(std::span<const _QWGradientVertex> vertices);

// Covers every pixel that a path or a gradient with these bounds can touch.
RECT PixelsWithin(const RECT& bounds);

}  // namespace tev::gfx

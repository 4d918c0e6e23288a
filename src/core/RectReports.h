// The rectangle helpers that log or trace what they did.
#pragma once

#include <optional>

#include "core/Rect.h"

namespace tev::gfx {

// Clips both ends of a copy, moving them together. The result's rectangles have one size, lie inside their boundaries
// and are not empty.
std::optional<CopyRects> IntersectRectsLogged(const RECT& sourceBoundary, const RECT& destinationBoundary,
                                              const RECT& source, const RECT& destination);

// Whether a copy of `source`, clipped to the picture, reads only bytes that the picture's buffer holds
// (ReadsWithinCapacity). One that would read past the end is refused as an invalid region, logged under `name`.
bool ReadsWithinCapacityLogged(const char* name, const RECT& source, uint32_t bitsPerPixel, uint32_t pitch,
                               uint32_t capacity);

// Logs under `name` that the size is an invalid width or height, and gives false.
bool RefuseSize(const char* name, PixelSize size);

// Fits, with a refusal logged by RefuseSize.
bool FitsLogged(const char* name, PixelSize size, PixelSize largest);

// Replaces more than 100 rectangles by their bounding box. `id` only labels the trace event.
void CollapseDirtyRectsToBoundingRect(std::vector<RECT>& rects, uint32_t id);

}  // namespace tev::gfx

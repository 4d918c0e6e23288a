// Stands in for the visualization plug-in: outlines video in red, and every other hinted change in green.
#include <type_traits>

#include "vistrel/Visualization.h"

namespace {

// The codec field counts only when kCodecApplies is set; without the flag, a hint is not video
// whatever codec it holds.
bool IsVideo(const _QWDrawHint& hint) {
    return (hint.flags & _QWDrawHint::kCodecApplies) &&
           (hint.codec == CodecDefault || hint.codec == CodecHwOnly || hint.codec == CodecAv1);
}

}  // namespace

extern "C" __declspec(dllexport) void Pantoscan(void* renderer, const _QWDrawHint* hint, const _QWPoint* offset,
                                                const _QWRect* rects, uint8_t count,
                                                tev::gfx::AddVisualizationProc add) {
    const bool video = IsVideo(*hint);
    for (uint8_t i = 0; i < count; ++i) {
        // Works on a copy, so that the shift by offset leaves the caller's rectangles alone. A
        // null offset means no shift.
        tev::gfx::VisualizationRect outline = {rects[i], video ? 1.0f : 0.0f, video ? 0.0f : 1.0f, 0.0f};
        if (offset)
            OffsetRect(&outline.rect, offset->x, offset->y);
        add(renderer, &outline);
    }
}

// Stops the build if the export's signature drifts from the pointer type.
static_assert(std::is_same_v<decltype(&Pantoscan), tev::gfx::PantoscanProc>);

#include "renderer/TextTracking.h"

#include <algorithm>

#include "core/PixelFormats.h"

namespace tev::gfx {
namespace {

constexpr int32_t kCellSize = 16;

// A surface that is never flushed would collect them for ever.
constexpr size_t kMaxPendingRects = 4096;

bool HoldsWholeBitmap(const _QWBitmapInfo& info, uint32_t size) {
    const uint64_t pitch = DibPitch(info);
    return pitch != 0 && size <= INT32_MAX && size / pitch >= info.height;
}

}  // namespace

TextResult TextTracking::Initialize(uint32_t width, uint32_t height) {
    Clear();
    bounds_ = RectFromSize(width, height);
    return TextResult::Done;
}

void TextTracking::Clear() {
    tiles_.clear();
    bounds_ = {};
}

TextResult TextTracking::DrawText(const RECT& place, const _QWBitmapInfo& info, const void* bits, uint32_t size) {
    const bool monochrome = info.colorspace == ColorspaceMonochrome;
    if (!IsOnSurface(place) || !HoldsWholeBitmap(info, size) || (monochrome && !info.colorTable))
        return TextResult::Refused;

    Tile tile = {.place = place, .info = info};
    if (monochrome)
        tile.colors = {info.colorTable[0], info.colorTable[1]};
    const size_t used = DibPitch(info) * info.height;
    if (const auto* bytes = static_cast<const uint8_t*>(bits))
        tile.bits.assign(bytes, bytes + used);
    else
        tile.bits.resize(used);
    AddTile(std::move(tile));
    return TextResult::Done;
}

TextResult TextTracking::DeleteText(const RECT& place) {
    const auto [first, last] = tiles_.equal_range(CellOf(place));
    const auto found = std::find_if(first, last, [&](const auto& entry) { return entry.second.place == place; });
    if (found == last)
        return TextResult::Refused;
    tiles_.erase(found);
    return TextResult::Done;
}

TextResult TextTracking::Render() {
    if (pending_.empty())
        return TextResult::Done;
    // Most text lies away from the video, and need not be held against each of its rectangles.
    const RECT reach = GetBoundingRect(pending_);
    const bool drawn = std::ranges::all_of(tiles_, [&](const auto& entry) {
        const Tile& tile = entry.second;
        return !Intersects(tile.place, reach) || !IntersectsPendingRects(tile.place) || owner_.RenderText(tile);
    });
    FreeBlocks();
    return drawn ? TextResult::Done : TextResult::DrawingFailed;
}

void TextTracking::AllocBlock(std::span<const RECT> covered, _QWPoint offset) {
    if (pending_.size() >= kMaxPendingRects)
        pending_.assign(1, GetBoundingRect(pending_));
    for (const RECT& rect : covered)
        pending_.push_back(Moved(rect, offset.x, offset.y));
}

void TextTracking::AddTile(Tile tile) {
    const Cell cell = CellOf(tile.place);
    tiles_.emplace_hint(tiles_.lower_bound(cell), cell, std::move(tile));
}

TextTracking::Cell TextTracking::CellOf(const RECT& place) {
    return {place.top / kCellSize, place.left / kCellSize};
}

bool TextTracking::IntersectsPendingRects(const RECT& place) const {
    return std::ranges::any_of(pending_, [&](const RECT& covered) { return Intersects(place, covered); });
}

}  // namespace tev::gfx

#pragma once

#include <array>
#include <map>
#include <span>
#include <vector>

#include "core/Rect.h"

namespace tev::gfx {

// What the host gets from the text-tracking operations of a surface.
enum class TextResult : int32_t { Done = 0, Unavailable = -1, Refused = -2, DrawingFailed = -3 };

// Remembers the text of a surface, so that it can be drawn again, sharp, over video that has covered it.
// Used under the renderer lock.
class TextTracking {
public:
    struct Tile {
        RECT place = {};
        _QWBitmapInfo info = {};
        std::array<_QWColor, 2> colors = {};  // of a monochrome tile; the host's table does not outlive its call
        std::vector<uint8_t> bits = {};       // none where the pixels are kept on the GPU
    };

    class Owner {
    public:
        // Draws the tile at its place, whatever the clip region.
        virtual bool RenderText(const Tile& tile) = 0;

    protected:
        ~Owner() = default;
    };

    explicit TextTracking(Owner& owner) : owner_(owner) {}
    virtual ~TextTracking() = default;

    virtual TextResult Initialize(uint32_t width, uint32_t height);
    // Forgets all text, and refuses any until the next Initialize.
    void Clear();
    // `place` is the part of the text that lies on the surface, and starts at the bitmap's top left.
    // Null bits stand for zeros.
    virtual TextResult DrawText(const RECT& place, const _QWBitmapInfo& info, const void* bits, uint32_t size);
    // Forgets the newest text at exactly that place.
    virtual TextResult DeleteText(const RECT& place);
    // Draws again the text that a pending rectangle meets.
    virtual TextResult Render();

    // Takes note of rectangles that were drawn over, each moved by the offset, for the next Render.
    void AllocBlock(std::span<const RECT> covered, _QWPoint offset = {});

protected:
    bool IsOnSurface(const RECT& place) const { return !IsEmpty(place) && RectContainsRect(bounds_, place); }
    void AddTile(Tile tile);
    void FreeBlocks() { pending_.clear(); }

private:
    // The row and the column of the 16 by 16 pixels that hold a tile's top left.
    using Cell = std::pair<int32_t, int32_t>;

    static Cell CellOf(const RECT& place);
    bool IntersectsPendingRects(const RECT& place) const;

    Owner& owner_;
    RECT bounds_ = {};
    std::multimap<Cell, Tile> tiles_;  // in drawing order: cell by cell, and in a cell the newest first
    std::vector<RECT> pending_;
};

}  // namespace tev::gfx

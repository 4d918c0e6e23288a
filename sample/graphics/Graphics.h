#pragma once

#include <memory>
#include <ostream>

#include "sample/graphics/DeviceContext.h"
#include "sample/graphics/Loans.h"
#include "vistrel/HostTables.h"

namespace sample {

// What has been lent through the graphics table and not given back. All zero means no leak and no misuse.
struct LentObjects {
    size_t regions = 0;
    size_t brushes = 0;
    size_t bitmaps = 0;
    size_t contexts = 0;
    size_t staleUses = 0;  // calls with a handle that was freed already, or never lent

    bool operator==(const LentObjects&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const LentObjects& lent);
};

// The graphics library behind "TEVGRAPH", on real GDI. One at a time, since the table's entries are plain functions.
//
// The screen and the shadow are two contexts, each with its own drawing state, over one HDC and one bitmap: what
// Vistrel draws on the screen context lands in the shadow bitmap, and reaches a window only when it is presented.
class Graphics {
public:
    Graphics(uint32_t width, uint32_t height, _Colorspace shadowFormat);
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    ~Graphics();

    static TevGraphTable Table();

    HGDC* Screen() { return screen_.get(); }
    HGDC* Shadow() { return shadow_.get(); }
    // Gives both contexts a new HDC and a new, black bitmap. The old bitmap's release callback runs.
    void ReplaceShadow(uint32_t width, uint32_t height, _Colorspace format);

    LentObjects Lent() const;

    // GraphBitBlt reports source pixels in this rectangle as unavailable, as it does those outside the source.
    RECT unavailableSource = {};

private:
    struct Entries;

    std::shared_ptr<DeviceContext> screen_ = std::make_shared<DeviceContext>();
    std::shared_ptr<DeviceContext> shadow_ = std::make_shared<DeviceContext>();
    Loans<HostRegion, Region> regions_;
    Loans<HostBrush, Brush> brushes_;
    Loans<HostBitmap, Bitmap> bitmaps_;
    Loans<HGDC, DeviceContext> contexts_;
};

}  // namespace sample

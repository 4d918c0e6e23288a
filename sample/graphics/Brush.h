/*
 * Holds either a colour or a pattern, and SelectInto readies a device context with whichever it
 * is.
 */
#pragma once

#include <cstring>
#include <vector>

#include "sample/graphics/DibFormat.h"
#include "sample/graphics/GdiObject.h"

namespace sample {

// A solid brush looks a palette index up each time it draws; a pattern takes its colours when it is made.
class Brush {
public:
    explicit Brush(_QWColor color) : color_(color) {}

    // GDI wants a packed DIB, with the pixels directly behind the header and colour table. The
    // caller's bits must hold Pitch() bytes for each row of the pattern.
    Brush(const void* bits, const _QWBitmapInfo& info, const Palette& palette) {
        const DibFormat format(info, palette);
        const size_t size = format.Pitch() * info.height;
        std::vector<uint8_t> packed(format.InfoSize() + size);
        std::memcpy(packed.data(), format.Info(), format.InfoSize());
        std::memcpy(packed.data() + format.InfoSize(), bits, size);
        pattern_ = Own(CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS));
        size_ = {static_cast<LONG>(info.width), static_cast<LONG>(info.height)};
    }

    bool IsPattern() const { return pattern_ != nullptr; }

    void SelectInto(HDC hdc, const Palette& palette, int64_t originX, int64_t originY) const {
        if (pattern_) {
            // The pattern repeats, so the remainder places it just as the full origin would and
            // fits an int: 19 becomes 3 for a width of 8. A solid brush has size zero and must not
            // get here.
            SetBrushOrgEx(hdc, originX % size_.cx, originY % size_.cy, nullptr);
            SelectObject(hdc, pattern_.get());
        } else {
            SelectObject(hdc, GetStockObject(DC_BRUSH));
            SetDCBrushColor(hdc, palette.Resolve(color_));
        }
    }

private:
    _QWColor color_{};
    GdiObject<HBRUSH> pattern_;
    SIZE size_{};
};

}  // namespace sample

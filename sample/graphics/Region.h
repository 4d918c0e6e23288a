#pragma once

#include "sample/graphics/Area.h"
#include "sample/graphics/GdiObject.h"

namespace sample {

// Holds only what lies within Area::Drawable.
class Region {
public:
    explicit Region(const Area& area = {}) {
        const Area drawable = area & Area::Drawable();
        handle_ = Own(CreateRectRgn(drawable.left, drawable.top, drawable.right, drawable.bottom));
    }

    HRGN Handle() const { return handle_.get(); }

    // `mode` is one of GDI's: RGN_OR, RGN_AND, RGN_DIFF, RGN_COPY.
    bool Combine(const Region& first, int mode, const Region& second) {
        return CombineRgn(Handle(), first.Handle(), second.Handle(), mode) != ERROR;
    }

    RECT Box() const {
        RECT box = {};
        GetRgnBox(Handle(), &box);
        return box;
    }

private:
    GdiObject<HRGN> handle_;
};

}  // namespace sample

// What the GDI present device and its two kinds of target share.
#pragma once

#include <windows.h>

#include <span>

#include "core/Rect.h"

namespace tev::gfx {

class WindowDC {
public:
    // A window that is gone has no context; asking for that of the null window would give the whole screen's.
    explicit WindowDC(HWND window) : window_(window), dc_(window ? GetDC(window) : nullptr) {}
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    ~WindowDC() {
        if (dc_)
            ReleaseDC(window_, dc_);
    }

    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

void SetHalftone(HDC dc);
bool CopyPixels(HDC destination, const RECT& to, HDC source, const RECT& from);
bool FillBlack(HDC dc, const RECT& rect);

// Lays black of that alpha over the rectangle. `black` holds a black picture that is at least as large.
bool BlendBlack(HDC dc, const RECT& rect, HDC black, uint8_t alpha);

// The destination shows `view` of the source, stretched to `size`. Redraws as much of it as the dirty rectangles ask.
RenderResult StretchDirtyRects(HDC destination, SIZE size, HDC source, const RECT& view,
                               std::span<const RECT> dirtyRects);

}  // namespace tev::gfx

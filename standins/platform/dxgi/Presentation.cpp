/*
 * Draws the last presented picture into its window with GDI and draws it again after the window's
 * own painting. NotePresent, Compose and the replaced window procedure all end in Paint, which
 * picks between the changed rectangles and the whole picture. A counter shared by all
 * presentations ranks them, so that ShownIn can tell which one a window currently shows. Resize
 * takes a presentation out of that ranking until its next present.
 */
#include "standins/platform/dxgi/Presentation.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace standins {
namespace {

constexpr wchar_t kOriginalProc[] = L"Presentation.OriginalProc";

// Incremented before use, so the first present gets 1 and 0 stays free to mean hidden.
uint64_t showings = 0;

// The pixels are copied into a tightly packed picture, since `from` may be a part of a wider one.
// Clearing the top byte drops alpha, which leaves premultiplied colours as they look over black.
void Blit(HDC window, const RECT& to, const PixelView& from, DXGI_FORMAT format) {
    Picture converted(from.size);
    for (LONG y = 0; y < from.size.cy; ++y) {
        std::transform(from.Row(y), from.Row(y) + from.size.cx, converted.View().Row(y),
                       [format](uint32_t pixel) { return ToBgra8(pixel, format) & 0xFFFFFF; });
    }
    // The negative height tells GDI that the first row is the top one.
    const BITMAPINFO layout = {{sizeof(BITMAPINFOHEADER), from.size.cx, -from.size.cy, 1, 32, BI_RGB}};
    SetStretchBltMode(window, COLORONCOLOR);
    StretchDIBits(window, to.left, to.top, SizeOf(to).cx, SizeOf(to).cy, 0, 0, from.size.cx, from.size.cy,
                  converted.pixels.data(), &layout, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

Presentation::Presentation(const SwapChainInfo& swapChain) : info(swapChain) {
    Resize(info.width, info.height, info.format);
}

void Presentation::Resize(UINT width, UINT height, DXGI_FORMAT format) {
    info.width = width;
    info.height = height;
    info.format = format;
    picture = Picture(SizeOf(WholeRect(width, height)));
    lastShown_ = 0;
}

void Presentation::NotePresent(std::span<const RECT> dirtyRects) {
    ++TheState().counters.presents;
    ++info.presents;
    info.dirtyRects.assign(dirtyRects.begin(), dirtyRects.end());
    // This must be asked before `lastShown_` changes, as afterwards this presentation is the
    // latest by definition. If another one was on the screen, or this one was hidden, the dirty
    // rectangles alone would leave foreign pixels around them.
    const bool alreadyOnScreen = ShownIn(info.window) == this;
    lastShown_ = ++showings;
    Paint(alreadyOnScreen ? dirtyRects : std::span<const RECT>());
}

void Presentation::Compose(HWND window, float scaleX, float scaleY) {
    if (window == info.window && scaleX == info.scaleX && scaleY == info.scaleY)
        return;
    info.window = window;
    info.scaleX = scaleX;
    info.scaleY = scaleY;
    Paint({});
}

Presentation* Presentation::ShownIn(HWND window) {
    Presentation* latest = nullptr;
    ForEach([&](Presentation& each) {
        // Starting from 0 with a strict comparison leaves out presentations that are hidden.
        if (each.info.window == window && each.lastShown_ > (latest ? latest->lastShown_ : 0))
            latest = &each;
    });
    return latest;
}

LRESULT Presentation::RepaintingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto original = reinterpret_cast<WNDPROC>(GetPropW(window, kOriginalProc));
    // The window's own procedure runs first, so that the picture lands on top of whatever it
    // paints.
    const LRESULT result =
        (IsWindowUnicode(window) ? CallWindowProcW : CallWindowProcA)(original, window, message, wParam, lParam);
    if (message == WM_PAINT || message == WM_ERASEBKGND || message == WM_WINDOWPOSCHANGED) {
        const OwnWork work;
        if (Presentation* shown = ShownIn(window))
            shown->Paint({});
    }
    return result;
}

void Presentation::KeepPainted(HWND window) {
    // The property also marks the window as done. A second round would store RepaintingProc as its
    // own original, and it would then call itself without end.
    if (GetPropW(window, kOriginalProc))
        return;
    const bool unicode = IsWindowUnicode(window);
    const LONG_PTR original = (unicode ? GetWindowLongPtrW : GetWindowLongPtrA)(window, GWLP_WNDPROC);
    // The original is stored before the procedure is replaced, so that RepaintingProc finds it
    // from its first message on. Using the W or A call that matches the window keeps its character
    // set.
    SetPropW(window, kOriginalProc, reinterpret_cast<HANDLE>(original));
    (unicode ? SetWindowLongPtrW : SetWindowLongPtrA)(window, GWLP_WNDPROC,
                                                      reinterpret_cast<LONG_PTR>(&RepaintingProc));
}

// For composition, 800x600 at a scale of 0.5 gives 400x300; the window's size plays no part.
SIZE Presentation::SizeOnScreen() const {
    if (info.composition)
        return {std::lround(static_cast<float>(info.width) * info.scaleX),
                std::lround(static_cast<float>(info.height) * info.scaleY)};
    RECT client{};
    GetClientRect(info.window, &client);
    return SizeOf(client);
}

void Presentation::Paint(std::span<const RECT> dirtyRects) {
    if (lastShown_ == 0 || !IsWindow(info.window))
        return;
    KeepPainted(info.window);
    const auto release = [this](HDC context) { ReleaseDC(info.window, context); };
    const std::unique_ptr<HDC__, decltype(release)> context(GetDC(info.window), release);
    const SIZE size = SizeOnScreen();
    // Dirty rectangles are in the picture's pixels and fit the screen only at a scale of one to
    // one. At any other size the whole picture is stretched again.
    if (dirtyRects.empty() || size.cx != picture.size.cx || size.cy != picture.size.cy)
        return Blit(context.get(), RectAt({}, size), picture.View(), info.format);
    for (const RECT& rect : dirtyRects)
        Blit(context.get(), rect, picture.View().Part(rect), info.format);
}

}  // namespace standins

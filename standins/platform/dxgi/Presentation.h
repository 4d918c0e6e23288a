#pragma once

#include <windows.h>

#include <span>

#include "standins/platform/calls/State.h"
#include "standins/platform/gpu/Picture.h"

namespace standins {

// The picture that a swap chain of any API last presented, shown in its window by GDI. Like Windows' compositor, it
// shows the picture again whenever the window has been painted over or resized.
//
// A window's own swap chain is stretched over the client area. One for composition is placed at the window's origin
// and scaled by its visual; its premultiplied pixels appear as they would over black.
class Presentation : public Listed<Presentation> {
public:
    explicit Presentation(const SwapChainInfo& swapChain);

    // The picture is black and hidden until the next present.
    void Resize(UINT width, UINT height, DXGI_FORMAT format);

    // Follows a change of `picture`. No rectangles mean all of it.
    void NotePresent(std::span<const RECT> dirtyRects);

    void Compose(HWND window, float scaleX, float scaleY);

    // Of several for one window, as Direct3D 9 allows, the one that presented last. May be null.
    static Presentation* ShownIn(HWND window);

    SwapChainInfo info;
    Picture picture;

private:
    static LRESULT CALLBACK RepaintingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void KeepPainted(HWND window);

    SIZE SizeOnScreen() const;
    void Paint(std::span<const RECT> dirtyRects);

    uint64_t lastShown_ = 0;  // counted across all presentations; 0 while there is nothing to show
};

}  // namespace standins

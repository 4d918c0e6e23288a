#pragma once

#include <d3d11.h>
#include <dxgi1_2.h>

#include <optional>
#include <vector>

#include "core/Rect.h"
#include "core/util/Handles.h"

namespace tev::gfx {

// The part of a rectangle that one texture holds.
struct LvbRegion {
    RECT rect;        // in LVB coordinates
    _QWPoint origin;  // of the texture, likewise
    ComPtr<ID3D11Texture2D> buffer;

    RECT BufferRect() const { return Moved(rect, -int64_t{origin.x}, -int64_t{origin.y}); }
};

// The window swap chains whose buffers hold the picture in LVB bypass. All rectangles are in LVB coordinates.
//
// A present swaps a window's two buffers, so the new back buffer lacks what the last frame drew. That is fetched from
// the front buffer as late as possible, and not at all where it is drawn over first, as full-screen video does.
class D3D11SwapChains {
public:
    // Replaces the swap chain of that rectangle.
    void Set(const RECT& windowRect, IDXGISwapChain1* swapChain);
    // A window takes no new swap chain for as long as its old one is held.
    void Remove(IDXGISwapChain1* swapChain);
    bool IsEmpty() const { return windows_.empty(); }

    // The pieces of the back buffers; none where there is no window. Logs a failure.
    std::optional<std::vector<LvbRegion>> GetLvbRegion(const RECT& rect) const;

    // The back buffers have been given new pixels there.
    bool MarkDrawn(ID3D11DeviceContext* immediate, const RECT& rect);
    // Makes the back buffers hold the picture there.
    bool CatchUp(ID3D11DeviceContext* immediate, const RECT& rect);
    // Takes note of the windows that have presented.
    void FollowPresents();
    // The buffers may be about to be replaced, so that the next present leaves a whole back buffer behind.
    void MarkReplaced();

private:
    struct Window {
        RECT rect;
        ComPtr<IDXGISwapChain1> swapChain;
        UINT presentCount = 0;
        std::vector<RECT> drawn;  // covers what the front buffer lacks
        std::vector<RECT> stale;  // where the back buffer is behind
    };

    static bool CatchUp(ID3D11DeviceContext* immediate, Window& window, const RECT& rect);

    std::vector<Window> windows_;
};

}  // namespace tev::gfx

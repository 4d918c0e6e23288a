#pragma once

#include <array>

#include "sample/VistrelLibrary.h"
#include "sample/demo/Canvas.h"
#include "sample/demo/Video.h"

namespace demo {

// Plays the remote server: a desktop on which a document scrolls, a video runs and a window is dragged.
class Desktop {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    // Makes the surfaces and the decoder, and draws the first frame.
    explicit Desktop(tev::gfx::GfxRenderer& renderer);

    void DrawNextFrame();

    // The primary surface first.
    std::array<tev::gfx::GfxSurface*, 2> Surfaces() const { return {screenSurface_.get(), pageSurface_.get()}; }

private:
    void DrawTaskBar();
    void DrawWindow(const RECT& window, std::wstring_view title, const Shade& titleBar);
    void DrawShadow(const RECT& window);
    void DrawChart();
    void TypesetPage();
    void DrawScrollBar();
    void ScrollDocument();
    void DragChart();

    sample::Owned<tev::gfx::GfxSurface> screenSurface_;
    sample::Owned<tev::gfx::GfxSurface> pageSurface_;
    Canvas screen_{*screenSurface_};
    Canvas page_{*pageSurface_};
    Video video_;
    Font body_{15, FW_NORMAL};
    Font bold_{14, FW_BOLD};
    Font heading_{21, FW_BOLD};
    sample::Image wallpaper_;
    RECT chartWindow_;
    int scrolled_ = 0;
    int frame_ = 0;
};

}  // namespace demo

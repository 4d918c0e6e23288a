#pragma once

#include <vector>

#include "sample/VistrelLibrary.h"
#include "standins/kelvor/Frame.h"

namespace demo {

// A region of the screen that arrives as a video stream: a short loop in the stand-in decoder library's format.
class Video {
public:
    Video(tev::gfx::GfxRenderer& renderer, tev::gfx::GfxSurface& surface, const RECT& region);

    void ShowNextFrame();

private:
    tev::gfx::GfxSurface& surface_;
    RECT region_;
    sample::Owned<tev::gfx::GfxDecoder> decoder_;
    std::vector<kelvor::Frame> frames_;
    size_t shown_ = 0;
};

}  // namespace demo

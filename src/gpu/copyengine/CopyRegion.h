#pragma once

#include <windows.h>

namespace tev::gfx {

// As the destination of a copy-engine copy: the source rectangle's own position.
constexpr POINT kSamePosition = {-1, -1};

struct CopyRegion {
    RECT source;
    POINT destination;
};

}  // namespace tev::gfx

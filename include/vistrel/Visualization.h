// The plug-in "Pantoscope.dll", which is looked for beside Vistrel.dll and outlines the regions that change.
#pragma once

#include "vistrel/Types.h"

namespace tev::gfx {

struct VisualizationRect {
    RECT rect;
    float red;  // 0 to 1
    float green;
    float blue;
};
VISTREL_SIZE(VisualizationRect, 28);
VISTREL_OFFSET(VisualizationRect, red, 16);

using AddVisualizationProc = bool (*)(void* renderer, const VisualizationRect* outline);

// The plug-in's export "Pantoscan". `offset` may be null.
using PantoscanProc = void (*)(void* renderer, const _QWDrawHint* hint, const _QWPoint* offset, const _QWRect* rects,
                               uint8_t count, AddVisualizationProc add);

}  // namespace tev::gfx

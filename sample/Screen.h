#pragma once

#include "sample/Image.h"

namespace sample {

// What an area of the screen shows now; black where it reaches outside. Under tools/in-wine the pixels come from the
// X server's own frame buffer, and may lag a few milliseconds behind what was drawn.
Image CaptureScreen(const RECT& area);

}  // namespace sample

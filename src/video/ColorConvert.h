#pragma once

#include "vistrel/Vistrel.h"  // ColorConvertYuvToRgb

namespace tev::gfx {

// Chooses the kernels for this CPU now, which the first conversion would otherwise do.
void ColorConvertInit();

}  // namespace tev::gfx

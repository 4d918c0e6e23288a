#pragma once

#include <string_view>

#include "tools/shaders/Container.h"

namespace shadertool {

// Turns the listing of a shader model 5.0 compute shader into a container. It knows only the instructions and registers
// that our listings use, and 2D textures of float4; anything else throws std::runtime_error with the line at fault.
Bytes Assemble(std::string_view listing);

}  // namespace shadertool

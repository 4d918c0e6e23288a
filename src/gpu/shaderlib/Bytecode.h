// The shader model 5.0 containers that the build makes from the files in shaders/.
#pragma once

#include <cstdint>
#include <span>

namespace ShaderLib {

using Bytecode = std::span<const uint8_t>;

extern const Bytecode kSolidFillVs;
extern const Bytecode kSolidFillPs;
extern const Bytecode kAlphaBlendCs;
extern const Bytecode kVisualizationVs;
extern const Bytecode kVisualizationPs;
extern const Bytecode kDimVs;
extern const Bytecode kDimPs;

}  // namespace ShaderLib

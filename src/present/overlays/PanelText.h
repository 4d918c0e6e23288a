#pragma once

#include <cstdint>

namespace tev::gfx {

// Where the lines stand within the instrumentation panel.
constexpr int32_t kPanelTextIndent = 10;
constexpr int32_t kPanelLinePitch = 25;

}  // namespace tev::gfx

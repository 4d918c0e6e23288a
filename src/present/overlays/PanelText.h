#pragma once

#include <string>
#include <vector>

#include "core/config/GfxRenderContext.h"

namespace tev::gfx {

// Where the lines stand within the instrumentation panel.
constexpr int32_t kPanelTextIndent = 10;
constexpr int32_t kPanelLinePitch = 25;

// The panel's lines, top to bottom; none when the host keeps no statistics.
std::vector<std::string> BuildInstrumentationText(GfxRenderContext& context);

}  // namespace tev::gfx

#pragma once

#include <memory>
#include <vector>

#include "standins/platform/Platform.h"
#include "standins/platform/hooks/ExportHook.h"

namespace standins {

// Hooks the system's exported functions through which the stand-ins are reached.
std::vector<std::unique_ptr<ExportHook>> HookExports(const PlatformOptions& options);

}  // namespace standins

#pragma once

#include <memory>

#include "standins/platform/hooks/ExportHook.h"

namespace standins {

// Every Windows has Arial. Wine's DirectWrite draws nothing in a family that is not installed, so while the hook lives
// a text format that asks for a missing Arial gets Liberation Sans, which has its metrics.
std::unique_ptr<ExportHook> HookFonts();

}  // namespace standins

/*
 * Runs all four groups of scenarios on the default options, and repeats drawing and overlays in
 * 24-bit colour.
 */
#include "tests/support/scenarios/Scenarios.h"

namespace test {

const Configuration kRgb32 = {"Rgb32"};
const Configuration kRgb24 = {"Rgb24", {.colorMode = ColorspaceRgb24, .shadowFormat = ColorspaceRgb24}};

INSTANTIATE_SCENARIOS(Drawing, kRgb32, kRgb24);
INSTANTIATE_SCENARIOS(Windowed, kRgb32);
INSTANTIATE_SCENARIOS(Seamless, kRgb32);
INSTANTIATE_SCENARIOS(Overlays, kRgb32, kRgb24);

}  // namespace test

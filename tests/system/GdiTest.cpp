#include "tests/support/scenarios/Scenarios.h"

namespace test {

const Configuration kConfigurations[] = {
    {"Rgb32"},
    {"Rgb24", {.colorMode = ColorspaceRgb24, .shadowFormat = ColorspaceRgb24}},
};

INSTANTIATE_SCENARIOS(Drawing, kConfigurations);
INSTANTIATE_SCENARIOS(Windowed, kConfigurations);
INSTANTIATE_SCENARIOS(Seamless, kConfigurations);
INSTANTIATE_SCENARIOS(Overlays, kConfigurations);

}  // namespace test

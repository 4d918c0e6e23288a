#include "tests/support/scenarios/Direct3D9Configurations.h"

namespace test {

const Configuration kConfiguration = OnStandIns("Profile3", {.renderer = RendererType::D3D9Hybrid, .profile = 3});

INSTANTIATE_SCENARIOS(Windowed, kConfiguration);
INSTANTIATE_SCENARIOS(Seamless, kConfiguration);
INSTANTIATE_SCENARIOS(Overlays, kConfiguration);

}  // namespace test

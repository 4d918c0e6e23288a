/*
 * Runs the windowed, seamless and overlay scenarios with GDI drawing presented through the hybrid
 * Direct3D 11 device.
 */
#include "tests/support/scenarios/Direct3D9Configurations.h"

namespace test {

const Configuration kConfiguration =
    OnStandIns("Rgb32", GdiPresentingThrough(tev::gfx::PresentDeviceKind::D3D11Hybrid));

INSTANTIATE_SCENARIOS(Windowed, kConfiguration);
INSTANTIATE_SCENARIOS(Seamless, kConfiguration);
INSTANTIATE_SCENARIOS(Overlays, kConfiguration);

}  // namespace test

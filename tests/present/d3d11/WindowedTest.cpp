#include "tests/present/d3d11/Modes.h"

namespace test {

INSTANTIATE_SCENARIOS(Windowed, Configurations({kPlain, kQueues, kDirect3D12, kBypass}));

}  // namespace test

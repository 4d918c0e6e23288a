/*
 * Instantiates the shared scenarios as Windowed for four modes.
 */
#include "tests/support/D3D11Modes.h"

namespace test {

INSTANTIATE_SCENARIOS(Windowed, In(kPlain), In(kQueues), In(kDirect3D12), In(kBypass));

}  // namespace test

// Random commands against the model, on Direct3D 11 alone.
#include "tests/support/D3D11Modes.h"

namespace test {
namespace {

const Mode kModes[] = {
    {.name = "PlainWine", .gpu = Gpu::PlainWine},
    {.name = "PlainWineBatched", .gpu = Gpu::PlainWine, .batched = true},
    {.name = "PlainWineBypass", .gpu = Gpu::PlainWine, .bypass = true},
    {.name = "NoFences", .gpu = Gpu::NoFences},
    {.name = "Fences"},
    {.name = "Batched", .batched = true},
    {.name = "NoPool", .pool = false},
    {.name = "BatchedNoPool", .batched = true, .pool = false},
    {.name = "Recorded", .settings = {{L"D3DCommandExecuteOption", 0}}},
    {.name = "RecordedUntilFull", .settings = {{L"D3DCommandExecuteOption", 1}}},
    {.name = "SharedS2STexture", .settings = {{L"OptimizeGpuMemoryUse", 1}}},
    {.name = "Bypass", .bypass = true},
    {.name = "BypassBatchedRecorded", .bypass = true, .batched = true, .settings = {{L"D3DCommandExecuteOption", 1}}},
};

struct D3D11Stream : testing::TestWithParam<Mode> {};

TEST_P(D3D11Stream, MatchesTheModel) {
    PlayStream(GetParam());
}

// The mode's printed name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(, D3D11Stream, testing::ValuesIn(kModes), testing::PrintToStringParamName());

}  // namespace
}  // namespace test

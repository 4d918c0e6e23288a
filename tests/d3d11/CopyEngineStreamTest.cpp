// Random commands against the model, with the work spread over the Direct3D 12 queues.
#include "tests/support/D3D11Modes.h"

namespace test {
namespace {

// Plays the stream of PlayStream once for each mode in the table, each of which gives work to at
// least one Direct3D 12 queue. PlayStream then checks that the named queues were used and the
// others left idle, so a mode that quietly falls back fails even if its pixels are right.
const Mode kModes[] = {
    {.name = "CopyQueue", .queues = kCopyQueue},
    {.name = "ComputeQueue", .queues = kComputeQueue},
    {.name = "DirectQueue", .queues = kDirectQueue},
    {.name = "AllQueues", .queues = kAllQueues},
    {.name = "Batched", .queues = kAllQueues, .batched = true},
    {.name = "NoPool", .queues = kAllQueues, .pool = false},
    {.name = "BatchedNoPool", .queues = kAllQueues, .batched = true, .pool = false},
    {.name = "Recorded", .queues = kAllQueues, .settings = {{L"D3DCommandExecuteOption", 0}}},
    {.name = "SharedS2STexture", .queues = kAllQueues, .settings = {{L"OptimizeGpuMemoryUse", 1}}},
    {.name = "D3D12Windows", .queues = kAllQueues, .d3d12Windows = true},
    {.name = "D3D12WindowsBatched", .queues = kDirectQueue, .d3d12Windows = true, .batched = true},
};

struct CopyEngineStream : testing::TestWithParam<Mode> {};

TEST_P(CopyEngineStream, MatchesTheModel) {
    PlayStream(GetParam());
}

// Tests are named as Mode prints itself, so names must differ.
INSTANTIATE_TEST_SUITE_P(, CopyEngineStream, testing::ValuesIn(kModes), testing::PrintToStringParamName());

}  // namespace
}  // namespace test

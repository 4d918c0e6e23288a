// A session's life, over and over: with the first of its calls failing, then the second, and so on to the end of its
// first frame; and with none.
#include "core/util/Handles.h"
#include "tests/robustness/Variants.h"
#include "tests/robustness/Visitor.h"
#include "tests/support/LogCapture.h"

namespace test {
namespace {

void MakeLendingFailable(TevGraphTable& table) {
    static const TevGraphTable real = sample::Graphics::Table();
#define FAILABLE(call)                                                                    \
    table.call = [](auto... arguments) {                                                  \
        return WatchedLibrary::systemCalls.Strikes(#call) ? -1 : real.call(arguments...); \
    }
    FAILABLE(GraphCreateCompatibleDC);
    FAILABLE(GraphCreateDIBSection);
    FAILABLE(GraphCreateSolidBrush);
    FAILABLE(GraphCreatePatternBrush);
    FAILABLE(GraphCreateRgnFromRects);
#undef FAILABLE
}

struct FaultSource {
    std::function<void(uint64_t n)> failNth;
    std::function<const char*()> stop;  // names the call that failed; null when there were fewer
    bool lasting = false;               // the renderer need not work again
};

class Faults : public testing::TestWithParam<Configuration> {
protected:
    void Sweep(const FaultSource& source) {
        uint64_t n = 0;
        do {
            ++n;
            const LogCapture log;
            EXPECT_TRUE(visitor.LeavesNothing([&] { Visit(source, n); }));
            EXPECT_EQ(visitor.Platform().TakeMisuse(), std::vector<std::string>());
            ASSERT_FALSE(HasFailure()) << "with call " << n << " failing, which was " << (failed_ ? failed_ : "none")
                                       << ". The log is:\n"
                                       << log.Text();
        } while (failed_);
        EXPECT_GT(n, 1u) << "the faults do not reach the DLL";
        std::printf("Each of %llu calls failed in turn.\n", n - 1);
    }

    static FaultSource Of(Countdown& calls) {
        return {[&](uint64_t n) { calls.Start(n); }, [&] { return calls.Stop(); }};
    }

    // Of any name, or of the one given.
    FaultSource OfDirect3D(HRESULT result, const std::string& call = "") {
        TestPlatform& platform = visitor.Platform();
        return {[&platform, result, call](uint64_t n) {
                    platform.ResetCounters();
                    platform.FailCall(call, result, {.skip = n - 1, .count = 1});
                },
                [&] {
                    platform.ClearFaults();
                    return platform.GetCounters().lastFailedCall;
                },
                result == DXGI_ERROR_DEVICE_REMOVED};
    }

    Visitor visitor{GetParam()};
    bool failsSilently = false;  // so that only the next frame has to be right
    bool nextFrameToo = false;   // after a fault, the next frame is drawn and must be right as well

private:
    // What is reported as done must be so, and a renderer that has started must get the next frame right.
    void Visit(const FaultSource& source, uint64_t n) {
        source.failNth(n);
        const bool started = visitor.Arrive();
        bool drawn = started && visitor.DrawFrame();
        failed_ = source.stop();
        if (!failed_)
            ASSERT_TRUE(drawn && visitor.Type() == GetParam().options.renderer);
        if (started && (!drawn || failsSilently || (failed_ && nextFrameToo))) {
            if (drawn && !failsSilently)
                EXPECT_TRUE(visitor.FrameIsRight()) << "the frame with the fault";
            drawn = visitor.DrawFrame();
            EXPECT_TRUE(drawn || source.lasting) << "the next frame";
        }
        if (drawn)
            EXPECT_TRUE(visitor.FrameIsRight());
    }

    const char* failed_ = nullptr;
};

TEST_P(Faults, EachAllocation) {
    Sweep(Of(WatchedLibrary::allocations));
}

TEST_P(Faults, EachCallOfTheHostAndWindows) {
    MakeLendingFailable(visitor.session.host.tables.graph);
    Sweep(Of(WatchedLibrary::systemCalls));
}

TEST_P(Faults, EachCallOfDirect3D) {
    Sweep(OfDirect3D(E_OUTOFMEMORY));
}

TEST_P(Faults, TheDeviceRemovedAtEachCall) {
    Sweep(OfDirect3D(DXGI_ERROR_DEVICE_REMOVED));
}

// Neither an overlay nor a single application window fails a flush.
TEST_P(Faults, EachAllocationAndCallWhenSeamlessAndDimmed) {
    visitor.GoSeamlessAndDim();
    failsSilently = true;
    Sweep(Of(WatchedLibrary::allocations));
    Sweep(Of(WatchedLibrary::systemCalls));
    Sweep(OfDirect3D(E_OUTOFMEMORY));
}

// Uploads gathered into one batch of several regions, each of which asks for a back buffer of its own in bypass.
using FaultsInBatches = Faults;

TEST_P(FaultsInBatches, EachCallOfDirect3DHalfwayThroughABatchedWrite) {
    visitor.uploadsApart = true;
    failsSilently = true;
    Sweep(OfDirect3D(E_FAIL));
}

INSTANTIATE_TEST_SUITE_P(, FaultsInBatches,
                         testing::Values(renderers::Batching(renderers::kD3D11Bypass),
                                         renderers::Batching(renderers::kD3D11)),
                         testing::PrintToStringParamName());

// A command list that cannot be closed, at each close in turn: its work is done another way or reported as not done,
// and the queues go on from the states that the GPU was really left in. Both surfaces scroll, so that where they share
// one S2S texture, the second scroll's barriers start from the state that the first left it in.
class FaultsAtClose : public Faults {};

TEST_P(FaultsAtClose, EachCloseOfACommandList) {
    nextFrameToo = true;
    visitor.tileScrolls = true;
    Sweep(OfDirect3D(E_OUTOFMEMORY, "ID3D12GraphicsCommandList::Close"));
}

// With all surfaces sharing one S2S texture.
const Configuration kD3D11QueuesSharingS2S = [] {
    Configuration configuration = renderers::kD3D11Queues;
    configuration.name = "D3D11QueuesSharingS2S";
    configuration.environment = [] {
        auto environment = std::make_shared<RendererEnvironment>(true);
        environment->registry.SetUser(L"OptimizeGpuMemoryUse", 1);
        return environment;
    };
    return configuration;
}();

using Time = testing::TestWithParam<Configuration>;

TEST_P(Time, AHundredSessionsLeaveEverythingWhereItBegan) {
    Visitor visitor(GetParam());
    Holdings during;
    const auto visit = [&](bool look) {
        ASSERT_TRUE(visitor.Arrive());
        ASSERT_EQ(visitor.Type(), GetParam().options.renderer);
        ASSERT_TRUE(visitor.DrawFrame());
        if (look) {
            EXPECT_TRUE(visitor.FrameIsRight());
            during = visitor.Count();
        }
        visitor.Leave();
    };
    // The first makes what the DLL and Wine make once and keep.
    ASSERT_NO_FATAL_FAILURE(visit(true));
    EXPECT_TRUE(visitor.LeavesNothing([&] {
        for (int i = 1; i <= 100; ++i)
            ASSERT_NO_FATAL_FAILURE(visit(i == 100));
    }));

    const Holdings after = visitor.Count();
    for (const char* kind : {"handles", "threads", "windows", "heap blocks", "host's tables"})
        EXPECT_GT(during.at(kind), after.at(kind)) << "the count of " << kind << " is blind to a session";
    const tev::gfx::UniqueGdiObject<HBRUSH> brush(CreateSolidBrush(0));
    EXPECT_EQ(visitor.Count().at("GDI objects"), after.at("GDI objects") + 1);
}

INSTANTIATE_TEST_SUITE_P(, Faults, testing::ValuesIn(renderers::kAll), testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(, FaultsAtClose,
                         testing::Values(renderers::kD3D11Queues, renderers::kD3D11Hybrid, kD3D11QueuesSharingS2S),
                         testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(, Time, testing::ValuesIn(renderers::kAll), testing::PrintToStringParamName());

}  // namespace
}  // namespace test

// The upload pools of both APIs, as the render resources hand them out, and the S2S textures.
#include <set>

#include "gpu/D3DRenderResources.h"
#include "tests/gpu/GpuFixture.h"
#include "tests/support/FailingAllocation.h"
#include "tests/support/TraceCapture.h"

namespace test {
namespace {

// Four bytes a pixel make a row of 64 * 4 = 256 bytes, which is exactly Direct3D 12's row pitch
// alignment. A buffer of this size therefore needs no padding, and 64 * 64 * 4 = 16384 bytes lets
// the tests state a pool's limit as a number of whole buffers.
constexpr uint32_t kSide = 64;
constexpr uint32_t kBufferBytes = kSide * kSide * 4;
constexpr RECT kWhole = {0, 0, kSide, kSide};
constexpr auto kQueue = D3D12_COMMAND_LIST_TYPE_COPY;

// A test calls Start first, or fills resources and entry itself. The entry is an iterator that
// belongs to the current resources, so it means nothing before that or after Stop.
class Resources : public GpuFixture {
protected:
    // Runs while lvb and engine still exist, since members are destroyed after this body. A test
    // that has already called Stop loses nothing, because resources is then empty.
    ~Resources() override { Stop(); }

    void Start(uint32_t maxPoolBytes, bool optimizeGpuMemoryUse = false) {
        resources.emplace(kFormat, optimizeGpuMemoryUse, maxPoolBytes);
        entry = resources->AddOssResource(0, {engine, lvb});
        // Comes last, so that calls made during the setup do not enter the counts that the tests
        // compare.
        platform.ResetCounters();
    }

    void Stop() {
        // The surface has to leave before the object that holds it is destroyed.
        if (resources)
            resources->RemoveOssResource(entry);
        resources.reset();
    }

    // Must stay above engine, whose initialiser reads the texture from it; members are initialised
    // in the order of their declaration.
    std::shared_ptr<D3D11Lvb> lvb = std::make_shared<D3D11Lvb>(Texture({kSide, kSide}).Get(), nullptr, false, nullptr);
    std::shared_ptr<CopyEngine::D3D12CopyEngine> engine = D3D12Engine(lvb->GetTexture());
    std::optional<D3DRenderResources> resources;
    D3DRenderResources::OssResources::iterator entry;
};

// Paints row by row through At, because the pitch may be wider than the row. The right and bottom
// edges are exclusive, as usual for a RECT.
void Write(const MappedPixels& pixels, const RECT& rect, Pixel color) {
    for (int y = rect.top; y < rect.bottom; ++y)
        std::fill_n(reinterpret_cast<Pixel*>(pixels.At(rect.left, y)), Width(rect), color);
}

// Each records a copy of a rectangle, which it paints, to the same place in the frame buffer.
struct D3D11Pools : Resources {
    // Both API structs offer the same names (kCreate, kNotMade, kCreateTrace, Embedded, Shared,
    // Send), so that one typed test body compiles for either.
    static constexpr char kCreate[] = "ID3D11Device::CreateTexture2D";
    static constexpr char kNotMade[] =
        "D3DRenderResources :: fail to allocate D3D11UploadBufferPool object. error std::bad_alloc.";
    static constexpr char kCreateTrace[] = "CreateUploadBufferImpl";

    auto Embedded(uint32_t width, uint32_t height) { return resources->GetD3D11UploadBuffer(width, height); }
    auto Shared(uint32_t width, uint32_t height) { return resources->GetSharedD3D11UploadBuffer(width, height); }

    // Takes the lease by value, so it ends here whatever happens. The ASSERT macros leave only
    // this function; the calling test goes on.
    void Send(UploadLease<D3D11UploadBuffer> buffer, const RECT& rect, Pixel color) {
        ASSERT_TRUE(buffer);
        // The map is a temporary and is gone at the end of this statement, before the copy.
        // Direct3D 11 does not allow copying from a texture that is still mapped.
        Write(D3D11TextureMap(context.Get(), buffer->resource.Get()).Pixels(), rect, color);
        ASSERT_TRUE(lvb->CopyToLvb(buffer->resource.Get(), rect, {rect.left, rect.top}, Option::Record));
        // The copy is so far only recorded. Ending the lease in the plain way would offer the
        // buffer for reuse before the GPU has read it.
        buffer.LeaveToGpu();
    }
};

struct D3D12Pools : Resources {
    static constexpr char kCreate[] = "ID3D12Device::CreateCommittedResource";
    static constexpr char kNotMade[] =
        "D3DRenderResources :: fail to allocate D3D12UploadBufferPool object. error std::bad_alloc.";
    static constexpr char kCreateTrace[] = "CreateUploadBuffer";

    auto Embedded(uint32_t width, uint32_t height) { return resources->GetD3D12UploadBuffer(kQueue, width, height); }
    auto Shared(uint32_t width, uint32_t height) {
        return resources->GetSharedD3D12UploadBuffer(kQueue, width, height);
    }

    void Send(UploadLease<D3D12UploadBuffer> buffer, const RECT& rect, Pixel color) {
        ASSERT_TRUE(buffer);
        Write(buffer->Pixels(), rect, color);
        // A Direct3D 12 buffer has no width or height of its own, so the copy needs the layout
        // that came with the lease. The queue type is the one the buffer was requested for.
        Check(engine->CopyTextureRects(engine->GetD3D12Destination(), buffer->resource.Get(), {&rect, 1}, kSamePosition,
                                       {.queueType = kQueue, .execute = Option::Record, .footprint = &buffer->layout}));
        buffer.LeaveToGpu();
    }
};

// The base class depends on the parameter, which is why the typed tests reach its members through
// this->.
template <class Api>
class Pools : public Api {};

using Apis = testing::Types<D3D11Pools, D3D12Pools>;
TYPED_TEST_SUITE(Pools, Apis);

// Sends 64 one-row uploads in different colours without waiting in between. A buffer handed out
// again too early would have its pending row painted over, and the final image would show the
// wrong colour there.
TYPED_TEST(Pools, SteadyUploadsStayWithinTheLimitsAndNoBufferIsReusedEarly) {
    for (const bool embedded : {true, false}) {
        this->Start(5 * kBufferBytes);
        Image expected(kSide, kSide);
        for (int row = 0; row < static_cast<int>(kSide); ++row) {
            const RECT rect = RectAt(0, row, kSide, 1);
            const Pixel color = PixelOf(row, embedded, 7);
            this->Send(embedded ? this->Embedded(kSide, kSide) : this->Shared(kSide, kSide), rect, color);
            expected.Fill(rect, color);
        }
        // Both pools may use five buffers' worth of bytes. The shared one grows to that limit,
        // while the embedded one gets by with three for the same 64 uploads.
        EXPECT_EQ(this->platform.CallCount(this->kCreate), embedded ? 3u : 5u);
        this->Stop();
        EXPECT_TRUE(SameImage(this->Read(this->lvb->GetTexture()), expected));
    }
}

TYPED_TEST(Pools, ExhaustionGivesNoneUntilALeaseEnds) {
    this->Start(UINT32_MAX);
    std::vector<decltype(this->Shared(1, 1))> leases;
    // Stops at the first empty lease. The byte limit is far away at one pixel each, so it is the
    // number of buffers, 2000, that ends the loop.
    while (auto lease = this->Shared(1, 1))
        leases.push_back(std::move(lease));
    EXPECT_EQ(leases.size(), 2000u);
    // This lease was not left to the GPU, so its buffer is free at once. It is too small for 1 x 2
    // and no further buffer may be made, so that request gets nothing, while 1 x 1 fits.
    leases.pop_back();
    EXPECT_FALSE(this->Shared(1, 2));
    EXPECT_TRUE(this->Shared(1, 1));
}

TYPED_TEST(Pools, TraceEachBufferTheyMakeAndEachWaitThatFindsNone) {
    this->Start(kBufferBytes);
    const TraceCapture traces;
    // Held to the end of the test, so the one buffer that the limit permits stays out during the
    // second request.
    const auto lease = this->Shared(kSide, kSide);
    EXPECT_TRUE(lease);
    EXPECT_FALSE(this->Shared(1, 1));
    EXPECT_EQ(traces.Count(this->kCreateTrace), 1u);
    // Once before the wait, and once after it.
    EXPECT_EQ(traces.Count("GetUnusedUploadBuffer"), 2u);
}

TYPED_TEST(Pools, ASmallRequestLeavesTheLargeBufferForALargeOne) {
    this->Start(UINT32_MAX);
    for (uint32_t round = 0; round < 3; ++round) {
        std::vector<decltype(this->Shared(1, 1))> leases;
        for (const uint32_t turn : {0, 1, 2}) {
            // The remainder is taken before the shift. The sides are 64, 128, 256 in the first
            // round, then 128, 256, 64, then 256, 64, 128. If 64 took the 128 buffer in the last
            // round, 128 would find only the 64 one and a fourth buffer would be made.
            const uint32_t side = kSide << (turn + round) % 3;
            leases.push_back(this->Shared(side, side));
        }
    }
    EXPECT_EQ(this->platform.CallCount(this->kCreate), 3u);
}

TYPED_TEST(Pools, OutOfMemoryLeavesTheBuffersThatThereAre) {
    this->Start(UINT32_MAX);
    this->Send(this->Shared(kSide, kSide), kWhole, 1);
    this->platform.SetOutOfMemory(true);
    // One row more than the existing buffer holds, so a new one is needed and refused. The five
    // uploads after it must manage with the buffer that is there.
    EXPECT_FALSE(this->Shared(kSide, kSide + 1));
    for (int upload = 0; upload < 5; ++upload)
        this->Send(this->Shared(kSide, kSide), kWhole, 2);
    // Only the Direct3D 11 pool gives up trying.
    EXPECT_EQ((this->platform.CallCount(this->kCreate) == 2), (std::is_same_v<TypeParam, D3D11Pools>));
}

TYPED_TEST(Pools, OneThatCannotBeMadeGivesNoneAndIsMadeAtTheNextRequest) {
    this->Start(UINT32_MAX);
    for (const bool embedded : {true, false}) {
        // Each pool is made at its first request, so both rounds of the loop meet one that does
        // not exist yet.
        const auto request = [&] { return embedded ? this->Embedded(kSide, kSide) : this->Shared(kSide, kSide); };
        this->log.Clear();
        // Armed right before the request, so that the allocation that fails is the one for the
        // pool object. The exception must be turned into an empty lease and a log line.
        FailNextAllocation();
        decltype(request()) lease;
        EXPECT_NO_THROW(lease = request());
        EXPECT_FALSE(lease);
        EXPECT_EQ(this->log.Count(this->kNotMade), 1u);
        this->Send(request(), kWhole, 1);
    }
}

TYPED_TEST(Pools, AFenceThatNeverCompletesGivesNone) {
    this->Start(kBufferBytes);
    this->Send(this->Shared(kSide, kSide), kWhole, 1);
    this->platform.StallFences(true);
    // The only buffer is still with the GPU as far as the fence tells, and the limit forbids a
    // second. The request must come back empty instead of waiting for good or reusing the buffer.
    EXPECT_FALSE(this->Shared(kSide, kSide));
    this->platform.StallFences(false);
    EXPECT_TRUE(this->Shared(kSide, kSide));
}

TYPED_TEST(Pools, TheEmbeddedOneStartsAtTheSmallestSizeAndGrowsByStartingAfresh) {
    this->Start(UINT32_MAX);
    this->resources->SetSize({500, 500}, {100, 80});
    // A request below the smallest size is raised to it: 1 x 1 becomes 100 x 80. The next upload,
    // of 100 x 80, then fits the same buffer, hence one creation.
    EXPECT_EQ(this->Embedded(1, 1)->width, 100u);
    this->Send(this->Embedded(100, 80), kWhole, 0x336699);
    EXPECT_EQ(this->platform.CallCount(this->kCreate), 1u);

    // Each dimension grows separately: the width becomes max(100, 101) = 101 and the height
    // max(80, 1) = 80. The upload sent before was only recorded, and must still arrive although
    // its buffer has been replaced.
    const auto larger = this->Embedded(101, 1);
    EXPECT_EQ(std::pair(larger->width, larger->height), std::pair(101u, 80u));
    EXPECT_TRUE(SameImage(this->Read(this->lvb->GetTexture()), {kSide, kSide, 0x336699}));
}

TEST_F(D3D12Pools, RowsAreAlignedForEachUse) {
    Start(UINT32_MAX);
    // A row of 65 pixels is 260 bytes and rounds up to 512; 64 pixels are exactly 256; one pixel
    // is 4 bytes and rounds up to 256. The widest comes first, so its buffer serves the others,
    // with the pitch following the request.
    for (const auto [width, pitch] : {std::pair(65u, 512u), {64, 256}, {1, 256}})
        EXPECT_EQ(Shared(width, 2)->Pixels().pitch, pitch);
    EXPECT_EQ(platform.CallCount(kCreate), 1u);
    // In 32 bits this would seem to need no bytes at all.
    platform.SetOutOfMemory(true);
    // The pitch is 32768 * 4 = 2^17 bytes, times 2^15 rows is 2^32, which wraps to 0 in 32 bits.
    // The small buffer would then seem large enough; with memory exhausted, an empty lease shows
    // that it was not used.
    EXPECT_FALSE(Shared(1 << 15, 1 << 15));
}

TEST_F(Resources, TellWhatTheirSurfacesWorkWith) {
    // Start is not used, because these first answers are for resources without a surface.
    resources.emplace(kFormat, false, UINT32_MAX);
    EXPECT_EQ(resources->GetCopyEngine(), nullptr);
    EXPECT_EQ(resources->GetD3D11Device(), nullptr);
    EXPECT_EQ(resources->GetD3D12Device(), nullptr);
    for (const char* name : {"GetCopyEngine", "GetD3D11Device", "GetD3D12Device"})
        EXPECT_TRUE(log.Has(std::string(name) + " :: empty oss resource"));

    // The first surface has no engine, and answers for all, whatever the others have.
    const auto first = resources->AddOssResource(0, {nullptr, lvb});
    // Kept in the fixture's entry, so that Stop removes it; the first surface is removed by the
    // test itself.
    entry = resources->AddOssResource(1, {engine, lvb});
    EXPECT_EQ(resources->GetD3D11Device(), device.Get());
    EXPECT_EQ(resources->GetCopyEngine(), nullptr);
    EXPECT_EQ(resources->GetD3D12Device(), nullptr);
    EXPECT_EQ(log.Count("GetD3D12Device :: copyEngine is nullptr or its in fallback mode"), 1u);
    resources->RemoveOssResource(first);
    EXPECT_EQ(resources->GetCopyEngine(), engine);
    EXPECT_EQ(resources->GetD3D12Device(), engine->GetD3D12Device());
}

TEST_F(Resources, GivenSharedPoolsServeBesideTheirOwners) {
    Start(UINT32_MAX);
    const UploadPoolSettings one = {kFormat, UINT32_MAX, 1};
    // Uses the tracker of the frame buffer that is added below. With a different one the shared
    // request would be refused.
    const auto pool11 = std::make_shared<D3D11UploadBufferPool>(one, device.Get(), lvb->GetTracker(), [] {});
    const auto pool12 = std::make_shared<D3D12UploadBufferPool>(one, *engine);
    D3DRenderResources given(kFormat, false, UINT32_MAX, pool11, pool12);
    const auto surface = given.AddOssResource(0, {engine, lvb});
    {
        // These come out of the given pools themselves, which is why asking the pools directly
        // finds nothing until the block ends.
        const auto lease11 = given.GetSharedD3D11UploadBuffer(8, 8);
        const auto lease12 = given.GetSharedD3D12UploadBuffer(kQueue, 8, 8);
        EXPECT_TRUE(lease11 && lease12);
        // Each pool has room for one buffer, and that is out.
        EXPECT_FALSE(pool11->GetUnusedUploadBuffer(8, 8));
        EXPECT_FALSE(pool12->GetUnusedUploadBuffer(kQueue, 8, 8));
    }
    EXPECT_TRUE(pool11->GetUnusedUploadBuffer(8, 8));
    given.RemoveOssResource(surface);
}

// The frame buffers would hand its buffers back to a tracker that it does not listen to.
TEST_F(Resources, GiveNothingFromASharedPoolOfAnotherTracker) {
    Start(UINT32_MAX);
    const UploadPoolSettings one = {kFormat, UINT32_MAX, 1};
    const auto pool =
        std::make_shared<D3D11UploadBufferPool>(one, device.Get(), std::make_shared<Resource11Tracker>(), [] {});
    D3DRenderResources given(kFormat, false, UINT32_MAX, pool, nullptr);
    const auto surface = given.AddOssResource(0, {engine, lvb});
    EXPECT_FALSE(given.GetSharedD3D11UploadBuffer(8, 8));
    EXPECT_TRUE(log.Has("GetSharedD3D11UploadBuffer :: the shared D3D11UploadBufferPool listens to another tracker."));
    // The pool itself still has its buffer to give, so the refusal came from the resources and
    // took nothing out.
    EXPECT_TRUE(pool->GetUnusedUploadBuffer(8, 8));
    given.RemoveOssResource(surface);
}

TEST_F(Resources, SurfacesShareOneS2STextureOnlyToSaveMemory) {
    for (const bool optimize : {false, true}) {
        Start(UINT32_MAX, optimize);
        resources->SetSize({100, 90}, {100, 90});
        // The set merges equal pointers. Unshared, surfaces 3 and 7 have a texture each per API,
        // which makes four, and asking for 3 again adds none. Shared, there is one per API, made
        // at the size that was set.
        const std::set<void*> textures = {
            resources->GetD3D11S2SResource(3, 10, 10), resources->GetD3D11S2SResource(7, 20, 20),
            resources->GetD3D11S2SResource(3, 10, 10), resources->GetD3D12S2SResource(3, 10, 10),
            resources->GetD3D12S2SResource(7, 20, 20)};
        EXPECT_FALSE(textures.contains(nullptr));
        EXPECT_EQ(textures.size(), optimize ? 2u : 4u);
        EXPECT_EQ(Read(resources->GetD3D11S2SResource(3, 10, 10)).width, optimize ? 100 : 10);

        platform.SetOutOfMemory(true);
        // 120 is wider than both the shared 100 and the separate 10, so either way a new texture
        // is needed. After the failure the same request must work again.
        EXPECT_EQ(resources->GetD3D11S2SResource(3, 120, 10), nullptr);
        platform.SetOutOfMemory(false);
        EXPECT_EQ(Read(resources->GetD3D11S2SResource(3, 120, 10)).width, 120);
        Stop();
    }
}

}  // namespace
}  // namespace test

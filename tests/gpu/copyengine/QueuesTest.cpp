// Queues, list pools, barriers, uploads, clears and read-back, on Wine's real Direct3D 12.
#include <functional>
#include <set>
#include <string>

#include "tests/gpu/copyengine/EngineFixture.h"

namespace {

using namespace test;
using enum CommandExecuteOption;
using enum CopyEngineBehaviour;

constexpr CopyEngineBehaviour kReadback = OwnD3D12Destination | ReadbackDestination;

// Holds a queue back until it is opened.
class Gate {
public:
    // The fence starts at 0 and the queue waits on the GPU for 1, so whatever is submitted
    // afterwards stays pending while the CPU goes on.
    Gate(ID3D12Device& device, const Direct3D12Queue& queue) {
        EXPECT_HRESULT_SUCCEEDED(device.CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence_)));
        EXPECT_HRESULT_SUCCEEDED(queue.Get()->Wait(fence_.Get(), 1));
    }

    // Opens the gate also when a failed assertion leaves the test early, so the queue is not left
    // waiting. Signalling 1 twice changes nothing.
    ~Gate() { Open(); }
    void Open() { fence_->Signal(1); }

private:
    ComPtr<ID3D12Fence> fence_;
};

class Queues : public EngineFixture {
protected:
    Queues() : EngineFixture({.direct3D12 = standins::Direct3D12::Wine}) {}

    // The engine's destination serves to read back `texture`, which is black.
    void Start(CopyEngineBehaviour flags = Default, const D3DCommandSettings& settings = {}) {
        engine = Engine(Texture11(model, 0).Get(), flags | kReadback, settings);
        texture = Texture12(D3D12_RESOURCE_STATE_COMMON);
        // The manager has to be told the state that the texture was created in, since the engine
        // did not create it and its barriers start from the tracked state.
        engine->GetQueueManager().SetResourceState(texture.Get(), 0, OnEveryQueue(D3D12_RESOURCE_STATE_COMMON));
        // Start may run several times in one test, so the model is reset along with the new
        // texture.
        model = Image(kWidth, kHeight);
        Check(Draw(model, {.execute = ExecuteAndWait}));
    }

    HRESULT Draw(const Image& image, const CopyOptions& options) {
        // The fixture's reference to the upload buffer ends with this statement, possibly before
        // the GPU has read it, so draws that do not wait rely on the engine to keep the buffer.
        return engine->CopyTextureRects(texture.Get(), Upload(image).Get(), kWhole, kSamePosition, options);
    }

    // Copies the texture into the engine's destination and waits, so work submitted earlier to the
    // same queue is included. Without a type the engine picks the queue.
    Image ReadBack(std::optional<D3D12_COMMAND_LIST_TYPE> type = {}) {
        MappedDestination mapped;
        Check(engine->CopyTextureRects(engine->GetD3D12Destination(), texture.Get(), kWhole, kSamePosition,
                                       {.queueType = type, .execute = ExecuteAndWait, .mapped = &mapped}));
        EXPECT_EQ(mapped.rowPitch, kPitch);
        return ToImage(mapped);
    }

    // The handle points into the heap, so the heap is kept in a member; another call replaces it
    // and ends the earlier handle.
    D3D12_CPU_DESCRIPTOR_HANDLE View() {
        const D3D12_DESCRIPTOR_HEAP_DESC desc = {D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1};
        Check(device12->CreateDescriptorHeap(&desc, IID_PPV_ARGS(&views)));
        device12->CreateRenderTargetView(texture.Get(), nullptr, views->GetCPUDescriptorHandleForHeapStart());
        return views->GetCPUDescriptorHandleForHeapStart();
    }

    Image model{kWidth, kHeight};
    ComPtr<ID3D12Resource> texture;
    ComPtr<ID3D12DescriptorHeap> views;
    std::unique_ptr<D3D12CopyEngine> engine;
};

TEST_F(Queues, FlagsChooseTheQueuesAndEachOneCopies) {
    // Where several queues exist, copies prefer the copy queue, then the compute queue, then the
    // direct one.
    const struct {
        CopyEngineBehaviour flags;
        std::set<D3D12_COMMAND_LIST_TYPE> queues;
        D3D12_COMMAND_LIST_TYPE forCopies;
    } cases[] = {
        {UseD3D12, {kCopy}, kCopy},
        {UseD3D12 | DirectQueue, {kDirect}, kDirect},
        {UseD3D12 | DirectQueue | ComputeQueue, {kDirect, kCompute}, kCompute},
        {Default, {kDirect, kCompute, kCopy}, kCopy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        Start(c.flags | AnyGpuVendor);
        EXPECT_EQ(engine->GetQueueType(), c.forCopies);
        // The flags as they are once the copy queue may have been added; the destination is read back on its own.
        EXPECT_TRUE(log.Has("(Test) Using Kobu, flags=" + std::to_string(static_cast<int>(engine->GetFlags())) +
                            ", d_qw=1.\n"));
        for (const D3D12_COMMAND_LIST_TYPE type : {kDirect, kCompute, kCopy, D3D12_COMMAND_LIST_TYPE_BUNDLE}) {
            const Image picture = Noise(kWidth, kHeight, type);
            // No case has a bundle queue, so that type fails in each of them, as does any real
            // type that the flags leave out.
            ASSERT_EQ(Draw(picture, {.queueType = type}), c.queues.contains(type) ? S_OK : E_FAIL);
            if (c.queues.contains(type))
                EXPECT_TRUE(SameImage(ReadBack(type), picture));
        }
    }
}

TEST_F(Queues, OnlyADirectComputeOrCopyQueueStarts) {
    Direct3D12Queue bundle;
    EXPECT_EQ(bundle.Init("Test", device12.Get(), {}, std::make_shared<ResourceStateCollection>(),
                          D3D12_COMMAND_LIST_TYPE_BUNDLE),
              E_INVALIDARG);
    EXPECT_FALSE(bundle.IsReady());
    // A queue whose Init was refused can still be called, and answers with an error.
    EXPECT_EQ(bundle.Flush(Execute), E_FAIL);
}

TEST_F(Queues, CopiesAreCutToBothEnds) {
    Start();
    const Image source = Noise(30, 20, 1);
    // The source is smaller than the destination, so its 30 x 20 layout must be given; the assumed
    // one would be 70 x 40.
    const D3D12_PLACED_SUBRESOURCE_FOOTPRINT layout = {0, {kFormat, 30, 20, 1, kPitch}};
    // The second region starts at y = -1, so it loses its first row and 9 remain. The third lands
    // at (66, 37), where 4 x 3 pixels fit. The fourth is cut to the source's last 5 x 5 pixels.
    // The last has a width that does not fit in 32 bits.
    const tev::gfx::CopyRegion regions[] = {
        {{2, 3, 12, 9}, kSamePosition},
        {{0, 0, 10, 10}, {20, -1}},  // only both at -1 mean the same position
        {{0, 0, 30, 20}, {kWidth - 4, kHeight - 3}},
        {{25, 15, 1000, 1000}, {30, 20}},  // past the source
        {{0, 0, 30, 20}, {kWidth, 0}},     // and three with nothing left
        {{10, 10, 5, 5}, {0, 0}},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX}},
    };
    // Regions with nothing left are skipped without failing the call, so the model below takes
    // only the first four.
    ASSERT_EQ(engine->CopyTextureRects(texture.Get(), Upload(source).Get(), regions, {.footprint = &layout}), S_OK);

    model.Paste(source.Crop({2, 3, 12, 9}), 2, 3);
    model.Paste(source.Crop({0, 0, 10, 10}), 20, -1);
    model.Paste(source, kWidth - 4, kHeight - 3);
    model.Paste(source.Crop({25, 15, 30, 20}), 30, 20);
    EXPECT_TRUE(SameImage(ReadBack(), model));
}

TEST_F(Queues, AnEmptyListIsTheWholeDestinationOnlyWithItsFlag) {
    const Image picture = Noise(kWidth, kHeight, 2);
    for (const CopyEngineBehaviour flag : {None, WholeTextureOnEmptyRects}) {
        Start(Default | flag);
        EXPECT_EQ(engine->CopyTextureRects(texture.Get(), nullptr, kWhole, kSamePosition, {}), E_INVALIDARG);
        // With the flag the offset {5, 5} has no effect and the picture is expected unshifted.
        // Without it the call is refused and the texture stays black.
        EXPECT_EQ(engine->CopyTextureRects(texture.Get(), Upload(picture).Get(), {}, {5, 5}, {}),
                  flag == None ? E_INVALIDARG : S_OK);
        EXPECT_TRUE(SameImage(ReadBack(), flag == None ? model : picture));
    }
}

TEST_F(Queues, ClearsOnTheDirectQueueOnly) {
    Start();
    const D3D12_CPU_DESCRIPTOR_HANDLE view = View();
    const RECT rects[] = {{1, 2, 30, 20}, {25, 15, kWidth, kHeight}};
    const auto clear = [&](D3D12_COMMAND_LIST_TYPE type, std::span<const RECT> where, float red) {
        return engine->GetCommandQueue(type).ClearRenderTargetView(view, {red, 0.2f, 1, 1}, where, Execute,
                                                                   texture.Get(), true);
    };
    EXPECT_EQ(clear(kCompute, rects, 0), E_FAIL);
    // Direct3D 12 itself takes an empty list as the whole view; the queue refuses it instead.
    EXPECT_EQ(clear(kDirect, {}, 0), E_INVALIDARG);
    EXPECT_EQ(clear(kDirect, rects, 0), S_OK);
    EXPECT_EQ(clear(kDirect, {rects, 1}, 1), S_OK);
    // The rectangles share the area from (25, 15) to (30, 20). The second clear covers just
    // rects[0] and comes last, so the model fills that one last. Green 0.2 gives 51, which is
    // 0x33.
    model.Fill(rects[1], 0x0033FF);
    model.Fill(rects[0], 0xFF33FF);
    // Read on the queue that cleared, where order alone puts the copy after the clears.
    EXPECT_TRUE(SameImage(ReadBack(kDirect), model));
}

TEST_F(Queues, AQueueWaitsOnTheGpuForWhatAnotherHasOnlyRecorded) {
    Start();
    Direct3D12QueueManager& manager = engine->GetQueueManager();
    // A queue need not wait for itself, which counts as success, whereas a queue that does not
    // exist is an error.
    EXPECT_EQ(manager.QueueWait(kCopy, kCopy), S_OK);
    EXPECT_EQ(manager.QueueWait(kCompute, D3D12_COMMAND_LIST_TYPE_BUNDLE), E_FAIL);
    const std::function<HRESULT()> computeWaitsForCopy[] = {
        [&] { return engine->WaitCommandQueueExcept(kCompute); },
        [&] { return engine->WaitCommandQueueOn(kCopy); },
        [&] { return manager.QueueWait(kCompute, kCopy); },
    };
    for (uint32_t way = 0; way < std::size(computeWaitsForCopy); ++way) {
        const Image picture = Noise(kWidth, kHeight, way);
        // Holds the copy queue, so a compute queue that did not wait would read the texture before
        // the new picture is in it.
        Gate gate(*device12.Get(), engine->GetCommandQueue(kCopy));
        ASSERT_EQ(Draw(picture, {.queueType = kCopy, .execute = Record}), S_OK);
        ASSERT_EQ(computeWaitsForCopy[way](), S_OK);
        ASSERT_EQ(engine->CopyTextureRects(engine->GetD3D12Destination(), texture.Get(), kWhole, kSamePosition,
                                           {.queueType = kCompute}),
                  S_OK);
        // Opened only after the dependent copy has been recorded; the wait below could not finish
        // with the gate shut.
        gate.Open();
        ASSERT_EQ(engine->ExecuteAndWaitAllOperationQueue(), S_OK);
        MappedDestination mapped;
        // Maps what the compute queue wrote. ReadBack would copy the texture again and hide a copy
        // that ran too early.
        ASSERT_EQ(engine->Map(mapped), S_OK);
        EXPECT_TRUE(SameImage(ToImage(mapped), picture));
        engine->Unmap();
    }
}

TEST_F(Queues, UploadBuffersComeBackOnlyOnceTheGpuHasReadThem) {
    Start(Default, {.maxCommandLists = 1});
    Direct3D12Queue& queue = engine->GetCommandQueue(kCopy);
    std::multiset<ID3D12Resource*> returned;
    // A multiset, so that a buffer handed back twice is noticed: the copy below reads it for two
    // rectangles, yet it must return once.
    const uint32_t id = queue.AddCompletionCallback([&](ID3D12Resource* resource) { returned.insert(resource); });
    const Image picture = Noise(kWidth, kHeight, 3);
    const ComPtr<ID3D12Resource> upload = Upload(picture);
    const RECT halves[] = {{0, 0, kWidth, 10}, {0, 10, kWidth, kHeight}};

    Gate gate(*device12.Get(), queue);
    ASSERT_EQ(engine->CopyTextureRects(texture.Get(), upload.Get(), halves, kSamePosition, {}), S_OK);
    // The only list is in flight, and stays so for longer than the engine will wait.
    EXPECT_EQ(Draw(model, {}), E_FAIL);
    EXPECT_TRUE(
        log.Has("FindCommandList (Test_CopyQueue) :: could not find an existing command list. wait on the CPU "
                "side for GPU operation to be completed. total 1, max 1.\n"));
    EXPECT_TRUE(log.Has("WaitOnCommandQueue (Test_CopyQueue) :: failed to wait, wait sattus 258, return E_FAIL."));
    EXPECT_TRUE(
        log.Has("WaitExecutionCompletionOnCurrentFence (Test_CopyQueue) :: [API_ERROR] Command list is closed "
                "but it has not yet finished on command queue. wait for completion failed. error 0x80004005"));
    EXPECT_TRUE(returned.empty());

    // The read-back needs the pool's single list, so it can proceed only after the first copy has
    // finished and given up its buffer.
    gate.Open();
    EXPECT_TRUE(SameImage(ReadBack(), picture));
    EXPECT_EQ(returned.count(upload.Get()), 1u);
    EXPECT_EQ(queue.GetCommandListCount(), 1u);

    queue.RemoveCompletionCallback(id);
    returned.clear();
    ASSERT_EQ(Draw(picture, {.execute = ExecuteAndWait}), S_OK);
    EXPECT_TRUE(returned.empty());
}

TEST_F(Queues, TheLateSignalOfATimedOutWaitDoesNotEndTheNextOne) {
    Start();
    Direct3D12Queue& queue = engine->GetCommandQueue(kCopy);
    Gate first(*device12.Get(), queue);
    EXPECT_EQ(Draw(model, {.execute = ExecuteAndWait}), E_FAIL);
    FenceSync timedOut;
    // Keeps the fence and value of the execution whose wait timed out, to see below when it
    // completes after all.
    ASSERT_EQ(queue.GetFenceSync(timedOut, false), S_OK);
    first.Open();
    ComPtr<ID3D12Fence> fence;
    Check(timedOut.fence.As(&fence));
    // The late completion must have happened before the next wait starts, or the test would not
    // cover a signal left over from it.
    ASSERT_TRUE(Eventually([&] { return testing::AssertionResult(fence->GetCompletedValue() >= timedOut.value); }));

    const Gate second(*device12.Get(), queue);
    // The second gate is shut, so this has to time out too; success would mean that the old signal
    // had ended the wait.
    EXPECT_EQ(Draw(model, {.execute = ExecuteAndWait}), E_FAIL);
}

TEST_F(Queues, ManyListsInARowArriveInOrderWithinThePoolsLimit) {
    Start(Default, {.maxQueuedCommands = 2, .maxCommandLists = 3});
    for (int index = 0; index < 200; ++index) {
        const Image picture = Noise(kWidth, kHeight, index);
        // The largest position is (59, 30), so the 10 x 9 rectangle stays inside 70 x 40.
        // Neighbours in the sequence mostly overlap, so lists that run out of order leave wrong
        // pixels.
        const RECT rect = RectAt(index % 60, index % 31, 10, 9);
        // Cycles through the options with values 0, 1 and 2, so recorded, submitted and awaited
        // copies mix in the pool of three lists.
        ASSERT_EQ(engine->CopyTextureRects(texture.Get(), Upload(picture).Get(), {&rect, 1}, kSamePosition,
                                           {.execute = CommandExecuteOption{index % 3u}}),
                  S_OK);
        model.Paste(picture.Crop(rect), rect.left, rect.top);
    }
    EXPECT_TRUE(SameImage(ReadBack(), model));
    EXPECT_LE(engine->GetCommandQueue(kCopy).GetCommandListCount(), 3u);
}

}  // namespace

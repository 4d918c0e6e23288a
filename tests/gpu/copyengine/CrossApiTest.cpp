// The engine between Direct3D 11 and 12, and under faults: on the stand-ins, which count what is submitted and run it
// as late as the fences allow.
#include <functional>
#include <vector>

#include "gpu/copyengine/Sharing.h"
#include "tests/gpu/copyengine/EngineFixture.h"

namespace {

using namespace test;
using enum CommandExecuteOption;
using enum CopyEngineBehaviour;

// The tests share one texture filled with the before image and an engine that has it as
// destination. Initialisation follows the declarations: image, texture, engine. A test that needs
// other settings replaces the engine and keeps the texture.
class CrossApi : public EngineFixture {
protected:
    // Covers the whole destination with the image. Without options the copy goes to the copy queue
    // and is submitted at once, which the counters in the tests rely on.
    HRESULT Draw(const Image& image, const CopyOptions& options = {}) {
        return engine->CopyTextureRects(engine->GetD3D12Destination(), Upload(image).Get(), kWhole, kSamePosition,
                                        options);
    }

    // The complete copy.
    HRESULT CopyInto(D3D12CopyEngine& target, ID3D11Texture2D* source, D3D12CopyEngine* sourceEngine, POINT at) {
        return target.CopyTextureRects("Test", device11.Get(), texture.Get(), source, sourceEngine, kWhole, at,
                                       Default);
    }

    // A texture of Direct3D 12's own, known to every queue as a render target.
    ComPtr<ID3D12Resource> OwnTexture() const {
        // The state at creation and the registered one must agree, because later barriers start
        // from the registered state. An unregistered resource would be refused. The tests take the
        // registration back with RemoveResource before they release the texture.
        ComPtr<ID3D12Resource> own = Texture12(D3D12_RESOURCE_STATE_RENDER_TARGET);
        engine->GetQueueManager().SetResourceState(own.Get(), 0, OnEveryQueue(D3D12_RESOURCE_STATE_RENDER_TARGET));
        return own;
    }

    const Image before = Noise(kWidth, kHeight, 1);
    const Image picture = Noise(kWidth, kHeight, 2);
    ComPtr<ID3D11Texture2D> texture = Texture11(before);
    std::unique_ptr<D3D12CopyEngine> engine = Engine(texture.Get());
};

// In each of the five turns the Direct3D 12 rectangle overlaps what Direct3D 11 has just drawn, so
// a pair that ran in the wrong order would leave a different image than the model.
TEST_F(CrossApi, TheTwoInterfacesTakeTurnsOnOneTexture) {
    Image model = before;
    int step = 0;
    for (const D3D12_COMMAND_LIST_TYPE type : {kDirect, kCompute, kCopy, kCopy, kDirect}) {
        const Image by11 = Noise(kWidth, kHeight, ++step);
        const RECT rect = RectAt(5 * step, 3 * step, 30, 20);
        const D3D11_BOX box = {0, 0, 0, 40, 30, 1};
        context->CopySubresourceRegion(texture.Get(), 0, step, step, 0, Texture11(by11, 0).Get(), 0, &box);
        model.Paste(by11.Crop({0, 0, 40, 30}), step, step);

        // Puts the coming queue work behind the draw that the context has just made.
        ASSERT_EQ(engine->WaitD3D12CommandQueueOnD3D11ImmediateContext(), S_OK);
        ASSERT_EQ(engine->CopyTextureRects(engine->GetD3D12Destination(), Upload(picture).Get(), {&rect, 1},
                                           kSamePosition, {.queueType = type, .execute = Record}),
                  S_OK);
        model.Paste(picture.Crop(rect), rect.left, rect.top);
        // The copy above was only recorded. This call has to submit it as well as make the context
        // wait, or the next draw would come first.
        ASSERT_EQ(engine->WaitD3D11ImmediateContextOnD3D12CommandQueues(), S_OK);
    }
    EXPECT_TRUE(SameImage(Read(texture.Get()), model));
    // Each fence is shared once, and opened once by each who waits for it.
    EXPECT_EQ(platform.CallCount("ID3D11Fence::CreateSharedHandle"), 1u);
    // Direct3D 11 opens the fence of each of the three queues once. Five turns do not make five,
    // since an opened fence is kept.
    EXPECT_EQ(platform.CallCount("OpenSharedFence"), 3u);
}

// Each of the first 50 copies leaves the list open, and the 51st submits it: one list with 51
// copies. One barrier is enough, because the texture stays in the copy state between them.
TEST_F(CrossApi, AListIsSubmittedWhenItsOptionSaysSo) {
    for (int command = 0; command < 50; ++command)
        ASSERT_EQ(Draw(picture, {.execute = ExecuteWhenFull}), S_OK);
    EXPECT_EQ(platform.GetCounters().copy.lists, 0u);
    ASSERT_EQ(Draw(picture, {.execute = ExecuteWhenFull}), S_OK);
    EXPECT_EQ(platform.GetCounters().copy.lists, 1u);
    EXPECT_EQ(platform.GetCounters().copy.copies, 51u);
    EXPECT_EQ(platform.GetCounters().copy.barriers, 1u);

    // A value outside the named options only records, so the number of lists stays at one.
    ASSERT_EQ(Draw(picture, {.execute = CommandExecuteOption{7}}), S_OK);
    EXPECT_EQ(platform.GetCounters().copy.lists, 1u);
    // Off the edge: nothing is left to record.
    ASSERT_EQ(engine->CopyTextureRects(engine->GetD3D12Destination(), Upload(picture).Get(), kWhole, {kWidth, 0}, {}),
              S_OK);
    // The copy that was entirely off the edge added nothing, yet its default option still
    // submitted the list that was waiting. That list carries the one copy made with option 7,
    // hence 51 + 1 = 52.
    EXPECT_EQ(platform.GetCounters().copy.lists, 2u);
    EXPECT_EQ(platform.GetCounters().copy.copies, 52u);

    ASSERT_EQ(engine->ExecuteAndWaitAllOperationQueue(), S_OK);
    // With nothing recorded, waiting for the queues must not submit empty lists.
    EXPECT_EQ(platform.GetCounters().copy.lists + platform.GetCounters().direct.lists, 2u);
}

TEST_F(CrossApi, ThePoolGrowsAfterAWaitUntilItsLimitOrItsFirstFailure) {
    engine = Engine(texture.Get(), Default, {.maxCommandLists = 4});
    // Submits 20 copies without letting the GPU catch up, then drains the queue and tells how many
    // lists it has come to own. Every copy must succeed, also when the pool can no longer grow.
    const auto listsAfterManyCopies = [&](D3D12_COMMAND_LIST_TYPE type) {
        for (int copy = 0; copy < 20; ++copy)
            EXPECT_EQ(Draw(picture, {.queueType = type}), S_OK);
        EXPECT_EQ(engine->ExecuteAndWaitAllOperationQueue(), S_OK);
        return engine->GetCommandQueue(type).GetCommandListCount();
    };
    EXPECT_EQ(listsAfterManyCopies(kCopy), 4u);
    // A queue starts with one list, so reaching four takes three additions.
    EXPECT_EQ(log.Count("FindCommandList (Test_CopyQueue) :: Adding new command list."), 3u);
    // Armed after the copy queue is done, so it hits the compute queue's first attempt to grow.
    // The fault strikes once, yet the count stays at one: after a failure the queue makes do with
    // what it has.
    platform.FailCall("CreateCommandAllocator", E_OUTOFMEMORY, standins::kOnce);
    EXPECT_EQ(listsAfterManyCopies(kCompute), 1u);

    // A GPU that keeps up needs no second list.
    for (int copy = 0; copy < 5; ++copy) {
        EXPECT_EQ(Draw(picture, {.queueType = kDirect}), S_OK);
        // Lets the list finish before the next copy, so the same one can be reset and used again.
        platform.FinishGpuWork();
    }
    EXPECT_EQ(engine->GetCommandQueue(kDirect).GetCommandListCount(), 1u);
}

// A layout that Direct3D 12 refuses would void every command of the list when it is closed.
TEST_F(CrossApi, AnUploadLayoutCountsOnlyAsFarAsItsBufferReaches) {
    const ComPtr<ID3D12Resource> upload = Upload(picture);  // kHeight rows
    // Describes the upload buffer as a placed texture with the given start, rows and pitch. The
    // copies are only recorded, so a bad layout that slipped through would spoil the good ones in
    // the same list.
    const auto copy = [&](UINT64 offset, UINT height, UINT pitch) {
        const D3D12_PLACED_SUBRESOURCE_FOOTPRINT layout = {offset, {kFormat, kWidth, height, 1, pitch}};
        return engine->CopyTextureRects(engine->GetD3D12Destination(), upload.Get(), kWhole, kSamePosition,
                                        {.execute = Record, .footprint = &layout});
    };
    // Claims twice the rows that the buffer has. The copy needs only the first kHeight of them, so
    // it is accepted.
    EXPECT_EQ(copy(0, 2 * kHeight, kPitch), S_OK);
    EXPECT_EQ(copy(10 * kPitch, kHeight, kPitch), S_OK);  // the last ten rows lie past the buffer's end
    // In order: 300 is not a multiple of 256, the pitch alignment; 100 is not a multiple of 512,
    // the placement alignment; a layout without rows holds nothing; and an offset at the end of
    // the buffer leaves no row to read.
    for (const auto& [offset, height, pitch] : {std::tuple{0u, kHeight, 300u},
                                                {100u, kHeight, kPitch},
                                                {0u, 0u, kPitch},
                                                {kHeight * kPitch, kHeight, kPitch}})
        EXPECT_EQ(copy(offset, height, pitch), E_INVALIDARG) << offset << ", " << height << ", " << pitch;

    ASSERT_EQ(engine->WaitD3D11ImmediateContextOnD3D12CommandQueues(), S_OK);
    Image model = picture;
    // The second copy starts ten rows into the picture and so moves it up by ten. The last ten
    // rows of the texture keep what the first copy put there.
    model.Paste(picture.Crop({0, 10, kWidth, kHeight}), 0, 0);
    EXPECT_TRUE(SameImage(Read(texture.Get()), model));
}

TEST_F(CrossApi, BarriersAreRecordedOnlyForAChangeAndAllOrNone) {
    Direct3D12Queue& queue = engine->GetCommandQueue(kDirect);
    ID3D12Resource* const known = engine->GetD3D12Destination();
    const ComPtr<ID3D12Resource> unknown = Upload(picture);
    const TransitionRequest toSource = {known, D3D12_RESOURCE_STATE_COPY_SOURCE};

    // The destination is already known in this state, so the request succeeds without recording
    // anything.
    EXPECT_EQ(queue.TransitionState({{known, D3D12_RESOURCE_STATE_RENDER_TARGET}}, Execute), S_OK);
    // The first transition of each refused request is valid by itself, and must still not be
    // recorded. The reasons are a resource the queues do not know, a subresource that has no known
    // state, and a null resource.
    EXPECT_EQ(queue.TransitionState({toSource, {unknown.Get(), D3D12_RESOURCE_STATE_COPY_DEST}}, Execute), E_FAIL);
    EXPECT_EQ(queue.TransitionState({toSource, {known, D3D12_RESOURCE_STATE_COPY_DEST, 1}}, Execute), E_FAIL);
    EXPECT_EQ(queue.TransitionState({toSource, {}}, Execute), E_INVALIDARG);
    EXPECT_EQ(platform.GetCounters().direct.lists, 0u);

    EXPECT_EQ(queue.TransitionState({toSource}, Execute), S_OK);
    EXPECT_EQ(queue.TransitionState({toSource}, Execute), S_OK);
    EXPECT_EQ(platform.GetCounters().direct.lists, 1u);
    // One barrier for two equal requests. It also shows that the refused ones left the known state
    // alone: had they moved it to the copy source, there would be no barrier here.
    EXPECT_EQ(platform.GetCounters().direct.barriers, 1u);

    // Forgets the texture for all queues, so even the copy queue, which was not used above, has to
    // refuse it.
    engine->GetQueueManager().RemoveResource(known);
    EXPECT_EQ(Draw(picture), E_FAIL);
    EXPECT_TRUE(
        log.Has("CopyTextureRectsImpl (Test) :: Direct3D12Queue::TransitionState failed with error 0x80004005."));
}

// The calls fail at different stages: before recording, when the list is closed, and after it has
// been submitted. In each case the caller gets the error, and the next copy must work on the same
// engine.
TEST_F(CrossApi, AFailedCallFailsOneCopyAndLeavesTheQueueWorking) {
    for (const char* call : {"ID3D12CommandAllocator::Reset", "ID3D12GraphicsCommandList::Reset",
                             "ID3D12GraphicsCommandList::Close", "ID3D12CommandQueue::Signal"}) {
        SCOPED_TRACE(call);
        platform.FailCall(call, E_OUTOFMEMORY, standins::kOnce);
        EXPECT_EQ(Draw(before), E_OUTOFMEMORY);
        // A wait after the failure must not hang on, or fail for, work that did not go through.
        EXPECT_EQ(engine->WaitD3D11ImmediateContextOnD3D12CommandQueues(), S_OK);
        const Image next = Noise(kWidth, kHeight, std::strlen(call));
        EXPECT_EQ(Draw(next, {.execute = ExecuteAndWait}), S_OK);
        EXPECT_TRUE(SameImage(Read(texture.Get()), next));
        // Reading the texture used the context, so the queues have to wait for it before the next
        // round draws.
        ASSERT_EQ(engine->WaitD3D12CommandQueueOnD3D11ImmediateContext(), S_OK);
    }
}

// Unlike a shared texture, one of Direct3D 12's own keeps its state from one list to the next.
TEST_F(CrossApi, AListThatCannotBeClosedPutsBackTheStatesOfItsBarriers) {
    const ComPtr<ID3D12Resource> own = OwnTexture();
    Direct3D12Queue& queue = engine->GetCommandQueue(kDirect);

    platform.FailCall("ID3D12GraphicsCommandList::Close", E_OUTOFMEMORY, standins::kOnce);
    // The state is noted as the barrier is recorded, but the list is lost, so the GPU does not see
    // the barrier. The texture has to be known as a render target again.
    EXPECT_EQ(queue.TransitionState({{own.Get(), D3D12_RESOURCE_STATE_COPY_DEST}}, Execute), E_OUTOFMEMORY);
    EXPECT_EQ(platform.GetCounters().direct.lists, 0u);
    EXPECT_EQ(engine->CopyTextureRects(own.Get(), Upload(picture).Get(), kWhole, kSamePosition,
                                       {.queueType = kDirect, .execute = Record}),
              S_OK);
    EXPECT_EQ(engine->CopyTextureRects(engine->GetD3D12Destination(), own.Get(), kWhole, kSamePosition,
                                       {.queueType = kDirect, .execute = Execute}),
              S_OK);
    // The own texture goes from render target to copy destination, then to copy source, and the
    // engine's destination goes into its copy state. Without the putting back, the first of these
    // would be left out and the count would be two.
    EXPECT_EQ(platform.GetCounters().direct.barriers, 3u);
    ASSERT_EQ(engine->WaitD3D11ImmediateContextOnD3D12CommandQueues(), S_OK);
    EXPECT_TRUE(SameImage(Read(texture.Get()), picture));
    engine->GetQueueManager().RemoveResource(own.Get());
    // Lets the GPU finish before the own texture is released at the end of the test.
    ASSERT_EQ(engine->ExecuteAndWaitAllOperationQueue(), S_OK);
}

// Engines with queue managers of their own, as Direct3D 12 window targets can have, share the states of each kind of
// queue. What one's queue registers or forgets while the other's list holds a barrier stays when that list cannot be
// closed.
TEST_F(CrossApi, AListThatCannotBeClosedLeavesAStateThatAnotherQueueRegisteredAnew) {
    // Clearing the queue manager makes the second engine create one of its own, while the state
    // collections in the parameters stay shared. Clearing the destination keeps it from taking
    // over the first engine's texture.
    D3D12CopyEngineParams params = engine->GetParams();
    params.destination.Reset();
    params.queueManager.reset();
    D3D12CopyEngine other(params);
    ASSERT_TRUE(other.Init("Other", device12.Get(), nullptr, params.flags));
    ASSERT_NE(&other.GetQueueManager(), &engine->GetQueueManager());
    const ResourceStateCollection& states = *params.states.direct;
    const struct {
        const char* name;
        std::function<void(ID3D12Resource*)> anew;
        // The states expected after the failed close, one for each subresource.
        std::vector<D3D12_RESOURCE_STATES> left;  // none: forgotten
    } cases[] = {
        {"registered in another state",
         [&](ID3D12Resource* own) {
             other.GetQueueManager().SetResourceState(own, 0, OnEveryQueue(D3D12_RESOURCE_STATE_COPY_SOURCE));
         },
         {D3D12_RESOURCE_STATE_COPY_SOURCE}},
        {"forgotten", [&](ID3D12Resource* own) { other.GetQueueManager().RemoveResource(own); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ComPtr<ID3D12Resource> own = OwnTexture();
        Direct3D12Queue& queue = engine->GetCommandQueue(kDirect);
        // Leaves the barrier in an open list, with the shared collection already saying copy
        // destination. The other engine changes that entry before the list is closed.
        ASSERT_EQ(queue.TransitionState({{own.Get(), D3D12_RESOURCE_STATE_COPY_DEST}}, Record), S_OK);
        c.anew(own.Get());
        platform.FailCall("ID3D12GraphicsCommandList::Close", E_OUTOFMEMORY, standins::kOnce);
        // Closing fails, and the queue may put back the render target state only where the entry
        // is still the one its barrier left. Here it must leave the newer state, or the missing
        // entry, as it is.
        EXPECT_EQ(queue.Flush(Execute), E_OUTOFMEMORY);
        const auto known = states.find(own.Get());
        EXPECT_EQ(known == states.end() ? std::vector<D3D12_RESOURCE_STATES>() : known->second, c.left);
        // The collection is keyed by address, and the texture is released at the end of the round.
        // An entry left behind could be taken for that of a later texture at the same address.
        engine->GetQueueManager().RemoveResource(own.Get());
    }
}

// Each line that goes to the debugger when a call of Direct3D fails, as it is written.
TEST_F(CrossApi, EachFailedCallWritesItsLine) {
    // Returns an action to be run later, so the option is captured by value. The result of the
    // copy is ignored, because here the log line is what counts.
    const auto draw = [this](CommandExecuteOption option) {
        return [this, option] { Draw(picture, {.execute = option}); };
    };
    const auto queuesWait = [this] { engine->WaitD3D12CommandQueueOnD3D11ImmediateContext(); };
    // Records a copy first, so that the copy queue has something for the context to wait for.
    const auto contextWaits = [this] {
        Draw(picture, {.execute = Record});
        engine->WaitD3D11ImmediateContextOnD3D12CommandQueues();
    };
    // Fences are created by Init, so these faults need an engine that has not been initialised
    // yet.
    const auto makeOne = [this] { D3D12CopyEngine().Init("Test", device11.Get(), texture.Get(), Default); };
    // Pairs a call to fail with the action that reaches it and the text expected in the log. The
    // text is matched as it stands, line ends included.
    const struct {
        const char* call;
        std::function<void()> act;
        const char* line;
    } cases[] = {
        {"ID3D12CommandAllocator::Reset", draw(Record),
         "ResetCommandAllocatorAndListImpl (Test_CopyQueue) :: Failed to reset ca, hr = 0x80004005.\n"},
        {"ID3D12GraphicsCommandList::Reset", draw(Record),
         "ResetCommandAllocatorAndListImpl (Test_CopyQueue) :: Failed to reset cl, hr = 0x80004005.\n"},
        {"ID3D12GraphicsCommandList::Close", draw(Execute),
         "ExecuteCommandLists (Test_CopyQueue) :: ID3D12GraphicsCommandList::Close failed, hr = 0x80004005.\n"},
        {"ID3D12CommandQueue::Signal", draw(Execute),
         "SignalCommandQueue (Test_CopyQueue) :: failed to signal, hr = 0x80004005.\n"},
        {"ID3D12Fence::SetEventOnCompletion", draw(ExecuteAndWait),
         "WaitOnCommandQueue (Test_CopyQueue) :: SetEventOnCompletion failed, return = 0x80004005."},
        {"ID3D12Device::CreateSharedHandle", contextWaits,
         "CreateFenceSharedHandle (Test_CopyQueue) :: ID3D12Device::CreateSharedHandle failed, hr = 0x80004005.\n"},
        {"ID3D11Device5::OpenSharedFence", contextWaits,
         "OpenSharedFence (Test) :: ID3D11Device5::OpenSharedFence failed. hr = 0x80004005."},
        {"ID3D11DeviceContext4::Wait", contextWaits,
         "WaitCommandQueue (Test) :: ID3D11DeviceContext4::Wait failed, hr = 0x80004005.\n"},
        {"ID3D11Fence::CreateSharedHandle", queuesWait,
         "CreateSharedFence (Test) :: ID3D11Fence::CreateSharedHandle failed. hr = 0x80004005."},
        {"ID3D11DeviceContext4::Signal", queuesWait,
         "SignalCommandQueue (Test) :: ID3D11DeviceContext4::Signal failed, hr = 0x80004005.\n"},
        {"ID3D12Device::OpenSharedHandle", queuesWait,
         "OpenSharedFence (Test_DirectQueue) :: ID3D12Device::OpenSharedFence failed. hr = 0x80004005."},
        {"ID3D12CommandQueue::Wait", queuesWait,
         "WaitCommandQueue (Test_DirectQueue) :: ID3D12CommandQueue::Wait failed, hr = 0x80004005.\n"},
        {"ID3D12Device::CreateFence", makeOne,
         "Create (Test_DirectQueue) :: Failed to created D3D12 fence, hr = 0x80004005.\n"},
        {"ID3D11Device5::CreateFence", makeOne,
         "CreateD3D11Fence (Test) :: Failed to create d3d11 fence. hr = 0x80004005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Shared handles and opened fences are kept by an engine once made. A new one for each
        // case makes sure that the call is really reached.
        engine = Engine(texture.Get());
        log.Clear();
        platform.FailCall(c.call, E_FAIL, standins::kOnce);
        c.act();
        EXPECT_EQ(log.Count(c.line), 1u) << log.Text();
        // Removes a fault that its action did not reach, so that it cannot strike in the next
        // case.
        platform.ClearFaults();
    }
    // A list with 1001 copies is one over the limit of 1000 that the message names. The warning
    // does not stop it from being submitted.
    const RECT tiny = {0, 0, 1, 1};
    const std::vector<RECT> many(1001, tiny);
    ASSERT_EQ(engine->CopyTextureRects(engine->GetD3D12Destination(), Upload(picture).Get(), many, kSamePosition, {}),
              S_OK);
    EXPECT_TRUE(log.Has("ExecuteCommandLists (Test_CopyQueue) :: NUMBER OF QUEUED COMMAND IS MORE THAN 1000. 1001"));
}

TEST_F(CrossApi, TheCompleteCopyLeavesNothingPending) {
    ComPtr<ID3D11Texture2D> sourceTexture = Texture11(before);
    D3D12CopyEngineParams params = engine->GetParams();
    params.destination.Reset();
    // The parameters still carry the first engine's queue manager, so both engines work on the
    // same queues and states.
    D3D12CopyEngine sibling(params);
    ASSERT_TRUE(sibling.Init("Sibling", device11.Get(), sourceTexture.Get(), params.flags));
    ASSERT_EQ(&sibling.GetQueueManager(), &engine->GetQueueManager());
    sibling.RegisterDestination("Source");
    // Left unsubmitted on the direct queue, while the complete copy runs on the copy queue. The
    // copy must submit this draw and wait for it, or it would read the old content of the source.
    ASSERT_EQ(sibling.CopyTextureRects(sibling.GetD3D12Destination(), Upload(picture).Get(), kWhole, kSamePosition,
                                       {.queueType = kDirect, .execute = Record}),
              S_OK);
    Image model = before;

    // No source texture is given, so the sibling's destination is the source.
    EXPECT_EQ(CopyInto(*engine, nullptr, &sibling, {30, 10}), S_OK);
    model.Paste(picture, 30, 10);
    EXPECT_TRUE(SameImage(Read(texture.Get()), model));

    // Changes the source from the Direct3D 11 side. The complete copy has to put its queue behind
    // the context without being told to.
    context->CopyResource(sourceTexture.Get(), Texture11(before, 0).Get());
    EXPECT_EQ(CopyInto(*engine, sourceTexture.Get(), nullptr, {50, 20}), S_OK);
    model.Paste(before, 50, 20);
    EXPECT_TRUE(SameImage(Read(texture.Get()), model));
    // Both complete copies went through the copy queue, so neither fell back to Direct3D 11. The
    // sibling's draw was on the direct queue and does not count here.
    EXPECT_EQ(platform.GetCounters().copy.copies, 2u);

    // Without a point, each rectangle goes to its own position.
    const RECT parts[] = {{10, 5, 40, 30}, {60, 0, kWidth + 5, 10}};
    EXPECT_EQ(engine->CopyTextureRects("Test", device11.Get(), texture.Get(), Texture11(picture).Get(), nullptr, parts,
                                       Default),
              S_OK);
    model.Paste(picture.Crop(parts[0]), 10, 5);
    // The second rectangle reaches five pixels past the right edge and is cut off at kWidth.
    model.Paste(picture.Crop({60, 0, kWidth, 10}), 60, 0);
    EXPECT_TRUE(SameImage(Read(texture.Get()), model));

    EXPECT_HRESULT_FAILED(CopyInto(*engine, nullptr, nullptr, kSamePosition));
    // A call without any source is an error of the caller, and no reason to give up Direct3D 12.
    EXPECT_TRUE(engine->IsUsingD3D12());
}

TEST_F(CrossApi, AnEngineMovedIntoAnotherGoesOnWhereItLeftOff) {
    // Read before the move, since the engine moved from reports None afterwards.
    const CopyEngineBehaviour flags = engine->GetFlags();
    D3D12CopyEngine moved;
    moved = std::move(*engine);
    EXPECT_FALSE(engine->IsInitialised());
    EXPECT_EQ(engine->GetD3D12Destination(), nullptr);
    EXPECT_EQ(engine->GetImmediateContext(), nullptr);
    EXPECT_EQ(engine->GetFlags(), CopyEngineBehaviour::None);
    // Destroying the emptied engine must not touch the queues, the context or the registered
    // destination, which now belong to the other one.
    engine.reset();
    EXPECT_EQ(moved.GetFlags(), flags);
    EXPECT_NE(moved.GetImmediateContext(), nullptr);

    // The destination is still known to the queues, which bring it into the copy states.
    ASSERT_TRUE(moved.IsUsingD3D12());
    ASSERT_EQ(moved.CopyTextureRects(moved.GetD3D12Destination(), Upload(picture).Get(), kWhole, kSamePosition, {}),
              S_OK);
    ASSERT_EQ(moved.WaitD3D11ImmediateContextOnD3D12CommandQueues(), S_OK);
    EXPECT_TRUE(SameImage(Read(texture.Get()), picture));
    EXPECT_EQ(platform.GetCounters().copy.barriers, 1u);

    // What the target held is dropped first, once its queues have finished.
    moved = D3D12CopyEngine();
    EXPECT_FALSE(moved.IsInitialised());
    EXPECT_FALSE(moved.GetQueueManager().IsInitialised());
    // An engine that has been emptied by assignment can be initialised again like a new one.
    EXPECT_TRUE(moved.Init("Again", device11.Get(), texture.Get(), Default));
    EXPECT_TRUE(moved.IsUsingD3D12());
}

TEST_F(CrossApi, AQueueFenceWaitsForAllThatItsQueueHasBeenGiven) {
    Direct3D12QueueFence fence;
    // Before Create there is no queue to signal.
    EXPECT_EQ(fence.WaitExecutionCompletion(), E_INVALIDARG);
    const D3D12_COMMAND_QUEUE_DESC desc = {kCopy};
    ComPtr<ID3D12CommandQueue> queue;
    Check(device12->CreateCommandQueue(&desc, IID_PPV_ARGS(&queue)));
    ASSERT_EQ(fence.Create("Test", device12.Get(), queue.Get()), S_OK);

    EXPECT_EQ(fence.WaitExecutionCompletion(), S_OK);
    // The fence counts up by one with each wait. This is 1, the failed signal takes 2, the stalled
    // wait takes 3, and the last one reaches 4.
    EXPECT_EQ(fence.GetCompletedValue(), 1u);
    platform.FailCall("ID3D12CommandQueue::Signal", E_OUTOFMEMORY, standins::kOnce);
    EXPECT_EQ(fence.WaitExecutionCompletion(), E_OUTOFMEMORY);
    EXPECT_TRUE(log.Has("WaitExecutionCompletion (Test) :: failed to signal, hr = 0x8007000e."));
    platform.StallFences(true);
    // With the fences stalled the wait ends at its time limit and reports a failure. The 258 in
    // the message is the Windows code WAIT_TIMEOUT.
    EXPECT_EQ(fence.WaitExecutionCompletion(), E_FAIL);
    EXPECT_TRUE(log.Has("WaitOnCommandQueue (Test) :: failed to wait, wait sattus 258, return E_FAIL."));
    platform.StallFences(false);
    EXPECT_EQ(fence.WaitExecutionCompletion(), S_OK);
    EXPECT_EQ(fence.GetCompletedValue(), 4u) << "a failed signal uses up its value";
}

TEST_F(CrossApi, TheAdapterOfADirect3D11DeviceIsFoundInEitherForm) {
    ComPtr<IDXGIAdapter> adapter;
    ComPtr<IDXGIAdapter1> adapter1;
    EXPECT_EQ(GetDxgiAdapterFromD3D11Device(nullptr, adapter), E_INVALIDARG);
    EXPECT_EQ(GetDxgiAdapter1FromD3D11Device(nullptr, adapter1), E_INVALIDARG);
    ASSERT_EQ(GetDxgiAdapterFromD3D11Device(device11.Get(), adapter), S_OK);
    ASSERT_EQ(GetDxgiAdapter1FromD3D11Device(device11.Get(), adapter1), S_OK);
    DXGI_ADAPTER_DESC desc = {};
    DXGI_ADAPTER_DESC desc1 = {};
    Check(adapter->GetDesc(&desc));
    Check(adapter1->GetDesc(&desc1));
    // The LUID identifies an adapter whichever interface it is asked through, so equal ones mean
    // that both functions found the same adapter.
    EXPECT_EQ(std::memcmp(&desc.AdapterLuid, &desc1.AdapterLuid, sizeof(LUID)), 0);
    EXPECT_EQ(engine->GetParams().adapter.Get(), adapter1.Get());
}

TEST_F(CrossApi, ACompleteCopyThatFailsOnDirect3D12IsMadeOnDirect3D11) {
    // The copy is made on Direct3D 11 in both rounds, but the caller still gets the Direct3D 12
    // error. The flag decides only whether the engine goes on using Direct3D 12 afterwards.
    for (const CopyEngineBehaviour keep : {None, KeepD3D12OnFailure}) {
        engine = Engine(texture.Get(), Default | keep);
        // The seed differs between the rounds, so the image left by the first cannot pass for the
        // second.
        const Image next = Noise(kWidth, kHeight, static_cast<uint32_t>(keep) + 5);
        platform.FailCall("ID3D12GraphicsCommandList::Reset", E_OUTOFMEMORY, standins::kOnce);
        EXPECT_EQ(CopyInto(*engine, Texture11(next).Get(), nullptr, kSamePosition), E_OUTOFMEMORY);
        EXPECT_TRUE(SameImage(Read(texture.Get()), next));
        EXPECT_EQ(engine->IsUsingD3D12(), keep != None);
    }
}

TEST_F(CrossApi, ASourceThatCannotBeSharedIsCopiedOnDirect3D11BeforeTheQueuesGoOn) {
    engine = Engine(texture.Get(), Default | KeepD3D12OnFailure);
    // Made without sharing flags, the source cannot be opened by Direct3D 12. This counts as
    // success, unlike a failed call, and nothing goes to the copy queue.
    EXPECT_EQ(CopyInto(*engine, Texture11(picture, 0).Get(), nullptr, kSamePosition), S_OK);
    EXPECT_EQ(platform.GetCounters().copy.copies, 0u);
    const RECT corner = {0, 0, 10, 10};
    // No wait is asked for here. The engine itself must have put its queues behind the Direct3D 11
    // copy; otherwise that copy could land later and cover the corner.
    ASSERT_EQ(engine->CopyTextureRects(engine->GetD3D12Destination(), Upload(before).Get(), {&corner, 1}, kSamePosition,
                                       {.execute = ExecuteAndWait}),
              S_OK);
    Image model = picture;
    model.Paste(before.Crop(corner), 0, 0);
    EXPECT_TRUE(SameImage(Read(texture.Get()), model));
}

TEST_F(CrossApi, TheContextFenceFailsAtItsLimitAndIsNotFooledByTheLateSignal) {
    Direct3D11ContextFence& fence = *engine->GetContextFence();
    ASSERT_TRUE(fence.WaitExecutionCompletion());
    EXPECT_EQ(fence.GetCompletedValue(), 1u);
    // The stalled waits use up the values 2 and 3. The signal for 2 can arrive after its wait has
    // given up and must not satisfy the wait for 3, so each wait has to look for its own value.
    // The last one reaches 4.
    for (int round = 0; round < 2; ++round) {
        platform.StallFences(true);
        EXPECT_FALSE(fence.WaitExecutionCompletion());
        platform.StallFences(false);
    }
    EXPECT_TRUE(fence.WaitExecutionCompletion());
    EXPECT_EQ(fence.GetCompletedValue(), 4u);
}

// One reason why the engine cannot use Direct3D 12. The defaults stand for a setup without
// obstacles, so each case names only what differs.
struct Obstacle {
    const char* name;
    CopyEngineBehaviour flags = Default;
    standins::PlatformOptions platform = {};
    UINT miscFlags = D3D11_RESOURCE_MISC_SHARED | D3D11_RESOURCE_MISC_SHARED_NTHANDLE;
    const char* failingCall = nullptr;
};

// Googletest prints the parameter with this, and the test names are built from the result. Names
// must therefore be unique and consist of letters, digits and underscores.
void PrintTo(const Obstacle& obstacle, std::ostream* out) {
    *out << obstacle.name;
}

class Fallback : public testing::WithParamInterface<Obstacle>, public EngineFixture {
protected:
    // The parameter is already set when the fixture is constructed, so it can shape the platform
    // that the base class sets up.
    Fallback() : EngineFixture(GetParam().platform) {}
};

TEST_P(Fallback, CopiesOnDirect3D11AndRefusesToOrder) {
    const Image picture = Noise(kWidth, kHeight, 1);
    Image model(kWidth, kHeight);
    const ComPtr<ID3D11Texture2D> texture = Texture11(model, GetParam().miscFlags);
    if (GetParam().failingCall)
        platform.FailCall(GetParam().failingCall);

    D3D12CopyEngine engine;
    // The engine has not been initialised; the complete copy does that itself with the name,
    // device and flags it is given. Whatever goes wrong there, the copy must still succeed.
    EXPECT_EQ(engine.CopyTextureRects("Test", device11.Get(), texture.Get(), Texture11(picture).Get(), nullptr, kWhole,
                                      {60, -5}, GetParam().flags),
              S_OK);
    // Placed five rows above the top, the picture loses its first five rows.
    model.Paste(picture, 60, -5);
    EXPECT_TRUE(SameImage(Read(texture.Get()), model));
    EXPECT_FALSE(engine.IsUsingD3D12());
    EXPECT_TRUE(log.Has("(Test) NOT using Kobu"));
    // Without queues there is no order to establish. These calls must say so, since a success
    // would let the caller rely on an order that does not exist. Even the queue handed out by such
    // an engine refuses.
    EXPECT_EQ(engine.WaitD3D11ImmediateContextOnD3D12CommandQueues(), E_FAIL);
    EXPECT_EQ(engine.WaitD3D12CommandQueueOnD3D11ImmediateContext(), E_FAIL);
    EXPECT_EQ(engine.GetCommandQueue(kCopy).Flush(Execute), E_FAIL);
}

// The obstacles lie at different stages: the flags, the adapter, the fences, the sharing of the
// texture, the device and the queue.
INSTANTIATE_TEST_SUITE_P(, Fallback,
                         testing::Values(Obstacle{"NotAskedFor", Without(Default, UseD3D12)},
                                         Obstacle{"OtherVendor", Without(Default, AnyGpuVendor), {.vendorId = 0x8086}},
                                         Obstacle{.name = "NoFences", .platform = {.fences = false}},
                                         Obstacle{.name = "FenceRefused", .failingCall = "ID3D11Device5::CreateFence"},
                                         Obstacle{.name = "NotShareable", .miscFlags = 0},
                                         Obstacle{.name = "NoDevice", .failingCall = "D3D12CreateDevice"},
                                         Obstacle{.name = "NoQueue", .failingCall = "CreateCommandQueue"}),
                         testing::PrintToStringParamName());

class WithoutFences : public EngineFixture {
protected:
    WithoutFences() : EngineFixture({.fences = false}) {}
};

// Without fence support the function still gives an object. It reports itself as not valid,
// meaning that it has no fence, but can wait for the context through an event query.
TEST_F(WithoutFences, AnEventQueryServesTheWaitAndItsFailureCounts) {
    const auto fence = CreateD3D11ContextFence("Test", device11.Get(), context.Get());
    ASSERT_TRUE(fence);
    EXPECT_FALSE(fence->IsValid());
    EXPECT_TRUE(log.Has("Create (Test) :: Failed to get m_d3d11DeviceContext4, hr = 0x80004002..\n"));
    EXPECT_TRUE(fence->WaitExecutionCompletion());
    // A query that cannot be read must make the wait fail, not pass for finished work.
    platform.FailCall("GetData");
    EXPECT_FALSE(fence->WaitExecutionCompletion());
    platform.FailCall("CreateQuery");
    // With neither a fence nor a query there is nothing to wait with, so no object is given.
    EXPECT_FALSE(CreateD3D11ContextFence("Test", device11.Get(), context.Get()));
    EXPECT_TRUE(log.Has("CreateD3D11QueryEvent (Test) :: Failed to create query with HRESULT 0x80004005."));
}

}  // namespace

// The stand-in GPU must punish every missing wait; else the tests that rely on it prove nothing.
#include <algorithm>
#include <functional>

#include "tests/standins/Gpu.h"

namespace test {
namespace {

using tev::gfx::UniqueHandle;

// A queue with one list, and a fence that Direct3D 11 has opened too.
struct Queue {
    Queue(ID3D12Device* device, ID3D11Device5* device11, D3D12_COMMAND_LIST_TYPE type) {
        const D3D12_COMMAND_QUEUE_DESC desc = {type};
        Require(device->CreateCommandQueue(&desc, IID_PPV_ARGS(&queue)));
        Require(device->CreateCommandAllocator(type, IID_PPV_ARGS(&allocator)));
        // A new list is already open for recording, which is why Submit starts with Close and ends
        // with Reset.
        Require(device->CreateCommandList(0, type, allocator.Get(), nullptr, IID_PPV_ARGS(&list)));
        Require(device->CreateFence(0, D3D12_FENCE_FLAG_SHARED, IID_PPV_ARGS(&fence)));
        HANDLE handle = nullptr;
        Require(device->CreateSharedHandle(fence.Get(), nullptr, GENERIC_ALL, nullptr, &handle));
        // The handle is needed just for this call: the opened fence keeps the shared object alive
        // without it.
        Require(device11->OpenSharedFence(UniqueHandle(handle).get(), IID_PPV_ARGS(&fence11)));
    }

    // Waits for the last submission, so that the allocator and the list are not released while the
    // GPU may still use them.
    ~Queue() { Finish(); }

    void Submit() {
        Require(list->Close());
        ID3D12CommandList* lists[] = {list.Get()};
        queue->ExecuteCommandLists(1, lists);
        // The value goes up with each submission, so it names the latest one, and a wait for it
        // covers all the earlier ones.
        Require(queue->Signal(fence.Get(), ++value));
        // The list may start again at once, but its allocator still holds the submitted commands
        // and is not reset here.
        Require(list->Reset(allocator.Get(), nullptr));
    }

    // Never blocks: the timeout is zero, so it tells whether the event is set by the time the
    // fence has taken the request. The event resets itself when a wait succeeds and is ready for
    // the next call.
    bool Finish() const {
        fence->SetEventOnCompletion(value, event.get());
        return WaitForSingleObject(event.get(), 0) == WAIT_OBJECT_0;
    }

    ComPtr<ID3D12CommandQueue> queue;
    ComPtr<ID3D12CommandAllocator> allocator;
    ComPtr<ID3D12GraphicsCommandList> list;
    ComPtr<ID3D12Fence> fence;
    ComPtr<ID3D11Fence> fence11;
    UniqueHandle event{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    UINT64 value = 0;
};

class Queues : public Gpu {
protected:
    // The buffer stays mapped as long as it lives, so a test can read or change its pixels even
    // while a copy is in flight.
    struct Buffer {
        ComPtr<ID3D12Resource> resource;
        uint32_t* pixels = nullptr;
    };

    static ComPtr<ID3D12Device> MakeDevice12() {
        ComPtr<ID3D12Device> made;
        Require(D3D12CreateDevice(nullptr, D3D_FEATURE_LEVEL_12_0, IID_PPV_ARGS(&made)));
        return made;
    }

    // Gives Direct3D 12 the same memory that the Direct3D 11 texture has. The texture must have
    // been made with both sharing flags, or no NT handle can be had for it.
    ComPtr<ID3D12Resource> Open(const ComPtr<ID3D11Texture2D>& shared) const {
        HANDLE handle = nullptr;
        ComPtr<ID3D12Resource> opened;
        Require(As<IDXGIResource1>(shared)->CreateSharedHandle(nullptr, GENERIC_ALL, nullptr, &handle));
        Require(device12->OpenSharedHandle(UniqueHandle(handle).get(), IID_PPV_ARGS(&opened)));
        return opened;
    }

    Buffer MakeBuffer(D3D12_HEAP_TYPE type, D3D12_RESOURCE_STATES state, uint32_t pixel) const {
        const D3D12_HEAP_PROPERTIES heap = {type};
        // The width of a buffer is its size in bytes, here 64 * 64 * 4 = 16384, and its height is
        // 1.
        const D3D12_RESOURCE_DESC desc = {
            D3D12_RESOURCE_DIMENSION_BUFFER, 0, kSide * kSide * 4, 1, 1, 1, DXGI_FORMAT_UNKNOWN, {1, 0},
            D3D12_TEXTURE_LAYOUT_ROW_MAJOR};
        Buffer buffer;
        Require(device12->CreateCommittedResource(&heap, {}, &desc, state, nullptr, IID_PPV_ARGS(&buffer.resource)));
        Require(buffer.resource->Map(0, nullptr, reinterpret_cast<void**>(&buffer.pixels)));
        std::fill_n(buffer.pixels, kSide * kSide, pixel);
        return buffer;
    }

    // A texture is named by its first subresource. A buffer has no layout of its own, so it needs
    // a footprint: 64 rows of 256 bytes from offset 0.
    static D3D12_TEXTURE_COPY_LOCATION Location(const ComPtr<ID3D12Resource>& resource) {
        if (resource->GetDesc().Dimension != D3D12_RESOURCE_DIMENSION_BUFFER)
            return {resource.Get()};
        return {resource.Get(), D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT, {{0, {kFormat, kSide, kSide, 1, kSide * 4}}}};
    }

    // Copies the whole source; x moves just the destination, so any x above zero runs over the
    // right edge of a texture of the same size.
    static void Copy(Queue& queue, const ComPtr<ID3D12Resource>& to, const ComPtr<ID3D12Resource>& from, UINT x = 0) {
        const auto destination = Location(to);
        const auto source = Location(from);
        queue.list->CopyTextureRegion(&destination, x, 0, 0, &source, nullptr);
    }

    void Transition(Queue& queue, D3D12_RESOURCE_STATES before, D3D12_RESOURCE_STATES after) const {
        const D3D12_RESOURCE_BARRIER barrier = {.Transition = {texture12.Get(), 0, before, after}};
        queue.list->ResourceBarrier(1, &barrier);
    }

    // Leaves the copy in flight on purpose: the tests decide who waits for it, if anyone.
    void Upload() {
        Copy(copy, texture12, upload.resource);
        copy.Submit();
    }

    // Waits for its own queue alone. Work of another queue or of Direct3D 11 has to be waited for
    // by the caller beforehand.
    uint32_t ReadBackOn(Queue& queue) {
        Copy(queue, readBack.resource, texture12);
        queue.Submit();
        queue.Finish();
        return readBack.pixels[0];
    }

    ComPtr<ID3D11DeviceContext4> context4 = As<ID3D11DeviceContext4>(context);
    ComPtr<ID3D12Device> device12 = MakeDevice12();
    ComPtr<ID3D11Texture2D> texture = Texture(D3D11_RESOURCE_MISC_SHARED | D3D11_RESOURCE_MISC_SHARED_NTHANDLE);
    ComPtr<ID3D12Resource> texture12 = Open(texture);
    Buffer upload = MakeBuffer(D3D12_HEAP_TYPE_UPLOAD, D3D12_RESOURCE_STATE_GENERIC_READ, kRed);
    Buffer readBack = MakeBuffer(D3D12_HEAP_TYPE_READBACK, D3D12_RESOURCE_STATE_COPY_DEST, 0);
    // The queues stand last because members are destroyed in reverse: each finishes its work
    // before the buffers and textures above are released.
    Queue copy{device12.Get(), As<ID3D11Device5>(device).Get(), D3D12_COMMAND_LIST_TYPE_COPY};
    Queue direct{device12.Get(), As<ID3D11Device5>(device).Get(), D3D12_COMMAND_LIST_TYPE_DIRECT};
};

TEST_F(Queues, Direct3D11SeesAQueuesWorkOnlyAfterWaitingForIt) {
    Upload();
    EXPECT_NE(PixelAt(texture), kRed);
    EXPECT_TRUE(Blamed("on the Direct3D 11 context does not wait for a write of {0, 0, 64, 64} on a copy queue"));

    Require(context4->Wait(copy.fence11.Get(), copy.value));
    EXPECT_EQ(PixelAt(texture), kRed);
    // The wait above was between GPU timelines. The program has not waited itself, so the fence
    // still shows it the old value.
    EXPECT_EQ(copy.fence->GetCompletedValue(), 0u) << "only the GPU has waited";
    EXPECT_EQ(platform.GetCounters().copy.copies, 1u);
    EXPECT_EQ(platform.GetCounters().direct.copies, 0u);
}

TEST_F(Queues, AQueueMustWaitForDirect3D11ThoughThePixelsComeOutRight) {
    // The read gets the right pixels even without a wait, so the recorded misuse is the one sign
    // of the mistake.
    Fill(texture, kGreen);
    EXPECT_EQ(ReadBackOn(copy), kGreen);
    EXPECT_TRUE(Blamed("on a copy queue does not wait for a write"));

    Fill(texture, kBlue);
    // Any shared fence can order the two, so the direct queue's serves here though that queue has
    // no work. Raising its value keeps it equal to what was signalled last.
    Require(context4->Signal(direct.fence11.Get(), ++direct.value));
    Require(copy.queue->Wait(direct.fence.Get(), direct.value));
    EXPECT_EQ(ReadBackOn(copy), kBlue);
}

TEST_F(Queues, AWriteMustWaitForAnEarlierRead) {
    Copy(copy, readBack.resource, texture12);
    copy.Submit();
    Fill(texture, kGreen, {0, 0, 1, 1});
    EXPECT_TRUE(Blamed("does not wait for a read"));
    copy.Finish();
    // The copy was submitted before the fill but ran after it, so it read the new pixel.
    EXPECT_EQ(readBack.pixels[0], kGreen);
}

TEST_F(Queues, OneQueueSeesAnothersWorkOnlyAfterWaitingForIt) {
    Upload();
    EXPECT_NE(ReadBackOn(direct), kRed);
    EXPECT_TRUE(Blamed("on a direct queue does not wait"));

    Require(direct.queue->Wait(copy.fence.Get(), copy.value));
    EXPECT_EQ(ReadBackOn(direct), kRed);
}

TEST_F(Queues, AnUploadBufferIsReadAsLateAsPossible) {
    Upload();
    // Changed after the submission but before the copy runs, so the texture ends up blue, not the
    // red that was there when the copy was submitted.
    upload.pixels[0] = kBlue;
    copy.Finish();
    EXPECT_TRUE(Blamed("upload buffer was overwritten"));
    EXPECT_EQ(PixelAt(texture), kBlue);
}

TEST_F(Queues, WhatIsInFlightCannotBeResetOrReleased) {
    Upload();
    platform.FinishGpuWork();  // finished, but the program cannot know
    // An allocator cannot be reset while a list records into it, so the list is closed first and
    // the work in flight is left as the reason for the blame.
    Require(copy.list->Close());
    copy.allocator->Reset();
    EXPECT_TRUE(Blamed("in flight"));
    upload = {};
    EXPECT_TRUE(Blamed("released while the GPU may still use it"));

    // Reading the fence is how the program learns that the work is done; from here on the same
    // reset is allowed.
    EXPECT_EQ(copy.fence->GetCompletedValue(), copy.value);
    EXPECT_EQ(copy.allocator->Reset(), S_OK);
}

TEST_F(Queues, StatesAndBoxesAreChecked) {
    // The first copy takes the texture to COPY_DEST without a barrier, and the second, on the same
    // list, then finds it in the wrong state.
    Copy(direct, texture12, upload.resource);
    Copy(direct, readBack.resource, texture12);
    direct.Submit();
    EXPECT_TRUE(Blamed("needs a resource in COPY_SOURCE, but it is in COPY_DEST"));

    Copy(direct, texture12, upload.resource);
    Transition(direct, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE);
    direct.Submit();
    EXPECT_TRUE(Blamed("starts from RENDER_TARGET, but the state is COPY_DEST"));

    // Unlike the wrong states above, which show once the list is submitted, this and the next
    // fault are blamed while recording. The bad copy also makes Close fail.
    Transition(copy, D3D12_RESOURCE_STATE_COMMON, D3D12_RESOURCE_STATE_RENDER_TARGET);
    EXPECT_TRUE(Blamed("not allowed on this type of list"));
    Copy(direct, texture12, upload.resource, 1);
    EXPECT_TRUE(Blamed("outside a resource"));
    EXPECT_EQ(direct.list->Close(), E_INVALIDARG);

    context->CopySubresourceRegion(texture.Get(), 0, 1, 0, 0, Texture().Get(), 0, nullptr);
    EXPECT_TRUE(Blamed("outside a texture"));
    EXPECT_EQ(device12->SetStablePowerState(TRUE), E_NOTIMPL);
    EXPECT_TRUE(Blamed("ID3D12Device: no stand-in covers"));
}

// Whatever failed, the program knows what it has submitted, and so the state of each resource.
TEST_F(Queues, StatesAreCheckedAlsoAfterAFault) {
    platform.FailCall("ID3D12GraphicsCommandList::Close", E_OUTOFMEMORY, standins::kOnce);
    // The failed Close leaves the list recording, so the next commands need no Reset, and the
    // Close in Submit succeeds since the fault strikes once.
    EXPECT_EQ(direct.list->Close(), E_OUTOFMEMORY);
    Copy(direct, texture12, upload.resource);
    Transition(direct, D3D12_RESOURCE_STATE_RENDER_TARGET, D3D12_RESOURCE_STATE_COPY_SOURCE);
    direct.Submit();
    EXPECT_TRUE(Blamed("starts from RENDER_TARGET, but the state is COPY_DEST"));

    Copy(direct, texture12, upload.resource);
    Copy(direct, readBack.resource, texture12);
    direct.Submit();
    EXPECT_TRUE(Blamed("needs a resource in COPY_SOURCE, but it is in COPY_DEST"));
}

TEST_F(Queues, AStalledFenceSetsItsEventLateAndThatOfARemovedDeviceAtOnce) {
    platform.StallFences(true);
    Upload();
    EXPECT_FALSE(copy.Finish());
    platform.StallFences(false);
    // The request made in Finish is still pending, and the event is set as soon as the stall ends,
    // with no second request.
    EXPECT_EQ(WaitForSingleObject(copy.event.get(), 0), WAIT_OBJECT_0);

    Upload();
    platform.RemoveDevices();
    // A removed device's fence reads as the highest value there is, so whoever waits for any value
    // is let go.
    EXPECT_EQ(copy.fence->GetCompletedValue(), UINT64_MAX);
    EXPECT_EQ(copy.queue->Signal(copy.fence.Get(), 9), DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(context4->Signal(copy.fence11.Get(), 9), DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(device->GetDeviceRemovedReason(), DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(MakeDevice12()->GetDeviceRemovedReason(), S_OK);
}

TEST_F(Queues, FaultsStrikeTheChosenCallsAndLeaksShow) {
    const D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT};
    ComPtr<ID3D11Query> query;
    const auto create = [&] { return As<ID3D11Device5>(device)->CreateQuery(&desc, &query); };
    platform.ResetCounters();
    // Each create makes two calls that can fail, the query for the interface and CreateQuery
    // itself, so the fourth is the second CreateQuery.
    platform.FailNthCall(4, E_OUTOFMEMORY);
    EXPECT_EQ(create(), S_OK);
    EXPECT_EQ(platform.LiveObjects()["ID3D11Device::CreateQuery"], 1);
    EXPECT_EQ(create(), E_OUTOFMEMORY);
    // Taking the address of the pointer released the first query before the call failed, so none
    // is left.
    EXPECT_EQ(platform.LiveObjects()["ID3D11Device::CreateQuery"], 0);
    EXPECT_EQ(platform.GetCounters().failableCalls, 4u);

    // The stand-ins' own wait makes a query too.
    platform.FailCall("CreateQuery", E_FAIL, standins::kOnce);
    Require(copy.fence11->SetEventOnCompletion(0, copy.event.get()));
    EXPECT_EQ(create(), E_FAIL);
    EXPECT_EQ(create(), S_OK);
    EXPECT_EQ(platform.CallCount("CreateQuery"), 4u);

    HANDLE handle = nullptr;
    Require(device12->CreateSharedHandle(copy.fence.Get(), nullptr, GENERIC_ALL, nullptr, &handle));
    EXPECT_EQ(platform.LiveObjects()["CreateSharedHandle"], 1);
    CloseHandle(handle);
}

TEST(Platform, ChangesWhatTheSystemAnswersOnlyWhileItLives) {
    const auto build = [] {
        OSVERSIONINFOW version = {sizeof(version)};
        tev::gfx::FindProc<LONG (*)(OSVERSIONINFOW*)>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")(&version);
        return version.dwBuildNumber;
    };
    const auto hasFences = [] {
        ComPtr<ID3D11Device> device;
        ComPtr<ID3D11Device5> device5;
        Require(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device,
                                  nullptr, nullptr));
        return SUCCEEDED(device.As(&device5));
    };
    const DWORD realBuild = build();
    {
        // The library is named in capitals here and loaded in small letters below, so the case of
        // a name does not matter.
        const TestPlatform platform(
            {.windowsBuild = 26100, .missingLibraries = {L"D3D9.dll"}, .missingExports = {"D3D11CreateDevice"}});
        EXPECT_EQ(build(), 26100u);
        EXPECT_EQ(LoadLibraryExW(L"d3d9.dll", nullptr, 0), nullptr);
        EXPECT_EQ(GetProcAddress(LoadLibraryW(L"d3d11.dll"), "D3D11CreateDevice"), nullptr);
        // Just the lookup by name fails: the test's own direct call of D3D11CreateDevice still
        // makes a device.
        EXPECT_TRUE(hasFences());
    }
    EXPECT_EQ(build(), realBuild);
    EXPECT_NE(LoadLibraryExW(L"d3d9.dll", nullptr, 0), nullptr);
    EXPECT_FALSE(hasFences());
}

}  // namespace
}  // namespace test

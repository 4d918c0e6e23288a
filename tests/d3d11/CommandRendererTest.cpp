// The command renderers at the class: the waits that each leaves to the queues, and the loading of bitmaps.
#include <functional>

#include "d3d11/BitBltRenderer.h"
#include "d3d11/S2SRenderer.h"
#include "d3d11/SolidFillRenderer.h"
#include "tests/gpu/GpuFixture.h"

namespace test {
namespace {

constexpr uint32_t kSide = 32;
constexpr RECT kTile = {0, 0, 8, 8};
constexpr CopyRects kMove = {kTile, {8, 8, 16, 16}};
constexpr ShaderLib::Color kColor = {0x33, 0x66, 0x99};

class CommandRenderers : public GpuFixture {
protected:
    CommandRenderers() { entry = resources->AddOssResource(0, {engine, lvb}); }
    ~CommandRenderers() override { resources->RemoveOssResource(entry); }

    // Without the engine the renderer draws through the frame buffer alone.
    CommandRendererParams Params(uint32_t id, bool withEngine, const D3DRenderSettings& settings = {}) const {
        return {.surfaceId = id,
                .width = kSide,
                .height = kSide,
                .settings = settings,
                .resources = resources,
                .copyEngine = withEngine ? engine : nullptr,
                .lvb = lvb};
    }

    uint64_t QueueWaits() const { return platform.CallCount("ID3D12CommandQueue::Wait"); }

    std::shared_ptr<D3D11Lvb> lvb = std::make_shared<D3D11Lvb>(Texture({kSide, kSide}).Get(), nullptr, false, nullptr);
    std::shared_ptr<CopyEngine::D3D12CopyEngine> engine = D3D12Engine(lvb->GetTexture());
    std::shared_ptr<D3DRenderResources> resources = std::make_shared<D3DRenderResources>(kFormat, false, 1U << 24);
    D3DRenderResources::OssResources::iterator entry;
};

// Once anything of another kind has been drawn, whatever became of it and on whichever API, a queue no longer counts on
// being in order with the others: others that draw on the queues without a renderer, as the present devices do, are
// waited for.
TEST_F(CommandRenderers, AQueueWaitsForTheOthersAfterAnythingOfAnotherKind) {
    S2SRenderer queued(Params(0, true));
    SolidFillRenderer fills(Params(0, false));
    S2SRenderer copies(Params(0, false));
    S2SRenderer otherCopies(Params(1, false));
    BitBltRenderer uploads(Params(0, false));
    const Image bitmap(8, 8, 0xFF336699);
    const PackedPixels pixels = {bitmap.pixels.data(), bitmap.Pitch(), ColorspaceRgb32};
    struct Case {
        const char* name;
        std::function<bool()> run;
        bool waits;
        const char* failing = nullptr;
    };
    const Case cases[] = {
        {"fill", [&] { return fills.Render(kTile, kColor); }, true},
        {"copy", [&] { return copies.Copy(kMove); }, false},
        {"blend", [&] { return copies.Blend(copies, kMove); }, false},
        {"upload", [&] { return uploads.CopyBitmapOnD3DTexture(pixels, kMove); }, true},
        // A surface of its own, whose S2S texture is not made yet.
        {"failed copy", [&] { return otherCopies.Copy(kMove); }, false, "ID3D11Device::CreateTexture2D"},
        {"failed upload", [&] { return uploads.CopyBitmapOnD3DTexture(pixels, kMove); }, true, "Map"},
        {"end of a frame",
         [&] {
             resources->SetLastWriter(LastWriter::FrameEnd);
             return true;
         },
         true},
    };
    // Of a surface that draws nothing else.
    ID3D12Resource* const other = resources->GetD3D12S2SResource(2, kSide, kSide);
    ASSERT_TRUE(other);
    const CopyRegion apart = {{24, 24, 32, 32}, {24, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(queued.Copy(kMove));
        // The renderers without the engine draw after the queues, as those with it would.
        ASSERT_HRESULT_SUCCEEDED(engine->WaitD3D11ImmediateContextOnD3D12CommandQueues());
        if (c.failing)
            platform.FailCall(c.failing, E_FAIL, standins::kOnce);
        EXPECT_EQ(c.run(), !c.failing);
        platform.ClearFaults();
        // So that the queue has nothing of Direct3D 11 to wait for, but new work on another queue.
        ASSERT_EQ(lvb->ExecuteAndWaitOperationQueue(), S_OK);
        ASSERT_HRESULT_SUCCEEDED(engine->CopyTextureRects(engine->GetD3D12Destination(), other, {&apart, 1},
                                                          {.queueType = D3D12_COMMAND_LIST_TYPE_DIRECT}));
        const uint64_t waits = QueueWaits();
        ASSERT_TRUE(queued.Copy(kMove));
        EXPECT_EQ(QueueWaits() > waits, c.waits);
    }
}

// Work of one kind that failed before its queue waited leaves the mark of that kind, but not the order that a wait
// gives: the next of that kind still waits for the other queues.
TEST_F(CommandRenderers, AQueueGoesOnWithoutWaitingOnlyAfterAWaitOfItsOwnKind) {
    D3DRenderSettings settings;
    settings.recoverCopyEngineFailure = false;
    SolidFillRenderer fills(Params(0, true, settings));
    S2SRenderer failing(Params(0, true, settings));
    S2SRenderer copies(Params(1, true, settings));
    fills.Init();
    ASSERT_TRUE(fills.Render(kTile, kColor));

    platform.FailCall("ID3D12Device::CreateCommittedResource", E_FAIL, standins::kOnce);
    EXPECT_FALSE(failing.Copy(kMove));

    uint64_t waits = QueueWaits();
    ASSERT_TRUE(copies.Copy(kMove));
    EXPECT_GT(QueueWaits(), waits) << "the copy did not wait for the fill";

    waits = QueueWaits();
    ASSERT_TRUE(copies.Copy(kMove));
    EXPECT_EQ(QueueWaits(), waits) << "a second copy waits again";
}

// A surface in bypass, on one window, that gathers its uploads into a buffer of the embedded pool.
class BatchingInBypass : public GpuFixture {
protected:
    BatchingInBypass() { entry = resources->AddOssResource(0, {nullptr, lvb}); }
    ~BatchingInBypass() override { resources->RemoveOssResource(entry); }

    static D3DRenderSettings Batching() {
        D3DRenderSettings settings;
        settings.enableOptimizedBltCopy = true;
        settings.enableUploadBufferPool = false;
        return settings;
    }

    bool Upload(const Image& bitmap, _QWPoint to) {
        return uploads.CopyBitmapOnD3DTexture({bitmap.pixels.data(), bitmap.Pitch(), ColorspaceRgb32},
                                              {bitmap.Bounds(), RectAt(to.x, to.y, bitmap.width, bitmap.height)});
    }

    Image Shown() {
        EXPECT_HRESULT_SUCCEEDED(lvb->Execute());
        ComPtr<ID3D11Texture2D> backBuffer;
        Check(window.swapChain->GetBuffer(0, IID_PPV_ARGS(&backBuffer)));
        return Read(backBuffer.Get());
    }

    std::shared_ptr<D3D11Lvb> lvb = std::make_shared<D3D11Lvb>(Texture({kSide, kSide}).Get(), nullptr, true, nullptr);
    Window window = OpenWindow(*lvb, {0, 0, kSide, kSide});
    std::shared_ptr<D3DRenderResources> resources = std::make_shared<D3DRenderResources>(kFormat, false, 1U << 24);
    D3DRenderResources::OssResources::iterator entry;
    BitBltRenderer uploads{{.surfaceId = 0,
                            .width = kSide,
                            .height = kSide,
                            .settings = Batching(),
                            .resources = resources,
                            .copyEngine = nullptr,
                            .lvb = lvb}};
};

// A batch whose copy fails halfway has had its first part issued, so its buffer stays with the GPU until that part has
// run. Had it gone back to the pool at once, the next batch would take it, and when the first part had run, the pool
// would hand it out once more while that batch still writes into it.
TEST_F(BatchingInBypass, ABatchThatFailsHalfwayKeepsItsBufferUntilItsFirstPartHasRun) {
    const Image first = Noise(8, 8, 1);
    const Image next = Noise(8, 8, 2);
    ASSERT_TRUE(Upload(first, {0, 0}) && Upload(Noise(8, 8, 3), {16, 16}));
    // The back buffer of the second region.
    platform.FailCall("GetBuffer", E_FAIL, {.skip = 1, .count = 1});
    EXPECT_FALSE(uploads.PerformPendingOperations());
    platform.ClearFaults();

    ASSERT_TRUE(Upload(next, {16, 16}));
    ASSERT_EQ(lvb->ExecuteAndWaitOperationQueue(), S_OK);
    {
        UploadLease<D3D11UploadBuffer> other = resources->GetD3D11UploadBuffer(kSide, kSide);
        ASSERT_TRUE(other);
        const D3D11TextureMap mapping(context.Get(), other->resource.Get());
        ASSERT_TRUE(mapping.Pixels().data) << "the batch holds the buffer mapped";
        for (uint32_t y = 0; y < kSide; ++y)
            std::memset(mapping.Pixels().At(0, y), 0x55, kSide * 4);
    }
    ASSERT_TRUE(uploads.PerformPendingOperations());
    Image expected(kSide, kSide);
    expected.Paste(first, 0, 0);
    expected.Paste(next, 16, 16);
    EXPECT_TRUE(SameImage(Shown(), expected));
}

TEST(GfxD3D11LoadSurfaceFromMemory, RefusesWhatItCannotConvert) {
    LogCapture log;
    uint32_t into = 0;
    const uint32_t from = 0;
    const MappedPixels mapped = {reinterpret_cast<uint8_t*>(&into), 4};
    struct Case {
        const char* line;
        PackedPixels source = {&from, 4, ColorspaceRgb32};
        MappedPixels destination = {};
        DXGI_FORMAT format = DXGI_FORMAT_B8G8R8A8_UNORM;
        RECT part = {0, 0, 1, 1};
    };
    const Case cases[] = {
        {"GfxD3D11LoadSurfaceFromMemory :: SrcMemory is nullptr.", {nullptr, 4, ColorspaceRgb32}, mapped},
        {"GfxD3D11LoadSurfaceFromMemory :: DestMemory is nullptr or pitch is zero.",
         {&from, 4, ColorspaceRgb32},
         {mapped.data, 0}},
        {"GfxD3D11LoadSurfaceFromMemory :: source Palette is nullptr.", {&from, 4, Colorspace8bppPalette}, mapped},
        {"GfxD3D11LoadSurfaceFromMemory :: Not a valid supported source color format.",
         {&from, 4, ColorspaceYuv420},
         mapped},
        {"GfxD3D11LoadSurfaceFromMemory :: Not a valid supported destination color format.",
         {&from, 4, ColorspaceRgb32},
         mapped,
         DXGI_FORMAT_R10G10B10A2_UNORM},
        // A rectangle that starts before the bitmap.
        {"GfxD3D11LoadSurfaceFromMemory :: ColorConvertRgbToRgb failed",
         {&from, 4, ColorspaceRgb32},
         mapped,
         DXGI_FORMAT_B8G8R8A8_UNORM,
         {-1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        log.Clear();
        into = 0x12345678;
        EXPECT_EQ(GfxD3D11LoadSurfaceFromMemory(c.destination, c.format, {}, c.source, c.part), E_FAIL);
        EXPECT_EQ(log.Count(c.line), 1u);
        EXPECT_EQ(into, 0x12345678u);
    }
}

}  // namespace
}  // namespace test

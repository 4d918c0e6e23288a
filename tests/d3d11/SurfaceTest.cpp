// What the random stream does not reach: refusals, dishonest commands, the read-back's areas and the flush's rules.
#include <random>

#include "standins/kelvor/Control.h"
#include "standins/kelvor/Frame.h"
#include "tests/support/D3D11Modes.h"
#include "tests/support/GuardedBuffer.h"

namespace test {
namespace {

using namespace tev::gfx;
using sample::Owned;

// Drives surfaces, bitmaps and decoders directly and compares the screen or a read-back with an
// Image on which the test repeats what should have been drawn. Many of the tests first draw a
// known picture, then provoke a refusal or inject a failure, and finally check that no pixel is
// wrong. Where calls or faults are counted, the counters are reset, or read beforehand, after the
// setup, so that the setup does not count.
constexpr int kWidth = 96;
constexpr int kHeight = 64;

bool Blit(GfxSurface& surface, const RECT* from, _QWPoint to, const _QWBitmapInfo& info, const void* bits,
          uint32_t pitch, uint8_t rop3 = kSourceCopy) {
    // Without a source rectangle its flag is left out too, and the whole bitmap is the source.
    return surface.CmdBitBlt(from, nullptr, to, from ? BitBltFlags::kSourceRect : 0, nullptr, &info, bits, pitch, rop3,
                             nullptr, nullptr);
}

bool BlitFrom(GfxSurface& surface, GfxSurface* source, const RECT& from, _QWPoint to) {
    // The flag for a source surface is set even when the pointer is null, so that the refusal of a
    // missing surface can be tested.
    return surface.CmdBitBlt(&from, nullptr, to, BitBltFlags::kSourceRect | BitBltFlags::kSourceSurface, source,
                             nullptr, nullptr, 0, kSourceCopy, nullptr, nullptr);
}

TEST(D3D11Surface, RefusesWhatItCannotDrawAndLeavesNoTrace) {
    ModeSession session({}, kWidth, kHeight);
    GfxSurface& surface = session->Primary();
    GfxSurface& terminated = session->CreateSurface(1, 8, 8);
    terminated.Terminate();
    const Image picture = Noise(kWidth, kHeight, 1);
    ASSERT_TRUE(DrawImage(surface, picture, 0, 0));
    // Ending the frame empties the list of dirty rectangles, so any found at the end would come
    // from a refused command.
    ASSERT_EQ(session->EndFrame(), RenderResult::Done);

    const Image tile = Noise(8, 8, 2);
    const void* const bits = tile.pixels.data();
    // Starts at x = 8, the first column past the tile, so nothing of the source is left after
    // clipping.
    const RECT outside = RectAt(8, 0, 8, 8);
    const _QWPoint origin = {};
    const _QWPoint beyond = {kWidth, 0};
    EXPECT_FALSE(Blit(surface, nullptr, {}, tile.Info(), bits, tile.Pitch(), 0x55));
    // One byte less than a row of the tile.
    EXPECT_FALSE(Blit(surface, nullptr, {}, tile.Info(), bits, tile.Pitch() - 1));
    EXPECT_FALSE(Blit(surface, nullptr, {}, tile.Info(), nullptr, tile.Pitch()));
    EXPECT_FALSE(Blit(surface, nullptr, {}, {8, 8, ColorspaceMonochrome}, bits, tile.Pitch()));
    // At four bytes per pixel a row takes 0x40000001 * 4 = 0x100000004 bytes, which is 4 in 32
    // bits. Computed in 32 bits, the pitch of 4 would seem to be enough.
    EXPECT_FALSE(Blit(surface, nullptr, {}, {0x40000001, 1, ColorspaceRgb32}, bits, 4));
    EXPECT_FALSE(Blit(surface, &outside, {}, tile.Info(), bits, tile.Pitch()));
    EXPECT_FALSE(Blit(surface, nullptr, beyond, tile.Info(), bits, tile.Pitch()));
    EXPECT_FALSE(BlitFrom(surface, nullptr, tile.Bounds(), {}));
    EXPECT_FALSE(BlitFrom(surface, &terminated, tile.Bounds(), {}));
    // The address of something that is no surface at all has to be refused as well.
    EXPECT_FALSE(BlitFrom(surface, reinterpret_cast<GfxSurface*>(&session), tile.Bounds(), {}));
    EXPECT_FALSE(DrawFill(surface, RectAt(kWidth, 0, 8, 8), 0));
    EXPECT_FALSE(DrawFill(terminated, tile.Bounds(), 0));
    EXPECT_FALSE(surface.CmdSrcToSrcBitBlt(&origin, &origin, 8, 8, 0x00, nullptr, nullptr));
    EXPECT_FALSE(surface.CmdSrcToSrcBitBlt(&origin, &beyond, 8, 8, kSourceCopy, nullptr, nullptr));
    EXPECT_FALSE(surface.CmdSrcToSrcBitBlt(&origin, &origin, 0, 8, kSourceCopy, nullptr, nullptr));
    // The bound is the size after clipping: still 0 wide, and 8 high.
    EXPECT_TRUE(session.log.Has("CmdSrcToSrcBitBlt: invalid region [0,0,0,8] size in bound [0,8]."));
    const _QWPoint low = {0, kHeight - 24};
    EXPECT_FALSE(surface.CmdSrcToSrcBitBlt(&low, &low, 0, 40, kSourceCopy, nullptr, nullptr));
    // The region starts at y = 64 - 24 = 40 and would end at 80. The surface ends at 64, which
    // leaves 24 of the 40 rows, as the bound says.
    EXPECT_TRUE(session.log.Has("CmdSrcToSrcBitBlt: invalid region [0,40,0,80] size in bound [0,24]."));
    EXPECT_FALSE(surface.Render(&origin, &origin, 8, 8, nullptr, nullptr));
    EXPECT_EQ(session->Renderer().CreateSurface(2, 0, 8), nullptr);
    // A width of 1 << 20 is far beyond the 16384 that Direct3D 11 allows for a texture.
    EXPECT_EQ(session->Renderer().CreateSurface(2, 1 << 20, 8), nullptr);

    EXPECT_TRUE(surface.GetDirtyRects().empty());
    // A refused command may leave neither a dirty rectangle nor a changed pixel.
    EXPECT_TRUE(SameImage(ReadBack(surface), picture));
}

// The platform reports any box that leaves its texture, and the guard page any read past the bitmap.
TEST(D3D11Surface, CommandsAtTheEndsOfTheirRangesStayInside) {
    // Near the limits of 32 bits, adding a width or subtracting two edges overflows; 93 lets a
    // rectangle straddle the right edge of the surface.
    constexpr LONG kEdges[] = {INT32_MIN, INT32_MIN + 5, -3, 0, 5, kWidth - 3, INT32_MAX - 5, INT32_MAX};
    const Mode modes[] = {{.batched = true}, {.bypass = true}, {.queues = kAllQueues}};
    for (const Mode& mode : modes) {
        ModeSession session(mode, kWidth, kHeight);
        GfxSurface& surface = session->Primary();
        GfxSurface& other = session->CreateSurface(1, 16, 16);
        // Exactly the 192 bytes of an 8 by 8 bitmap at three bytes per pixel, with no padding at
        // the end.
        const GuardedBuffer bits(8 * 8 * 3);
        // The fixed seed gives the same commands for every mode and on every run.
        std::mt19937 random(1);
        const auto edge = [&] { return kEdges[random() % std::size(kEdges)]; };
        int drawn = 0;
        for (int round = 0; round < 4000; ++round) {
            const RECT rect = {edge(), edge(), edge(), edge()};
            const _QWPoint from = {rect.left, rect.top};
            const _QWPoint to = {edge(), edge()};
            drawn += Blit(surface, &rect, to, {8, 8, ColorspaceRgb24}, bits.data(), 8 * 3);
            // Random low bits join the flags, so the blit also meets combinations that no honest
            // caller would send.
            drawn += surface.CmdBitBlt(&rect, nullptr, to, random() % 32 | BitBltFlags::kSourceSurface, &other, nullptr,
                                       nullptr, 0, kSourceCopy, nullptr, nullptr);
            // The right and bottom edges serve as width and height here, so the sizes may be
            // negative or huge.
            drawn += surface.CmdSrcToSrcBitBlt(&to, &from, rect.right, rect.bottom, kSourceCopy, nullptr, nullptr);
            const _QWColor color = ColorOf(round);
            // Reaches from -20 to 40 across and to 580 down, so it leaves the surface at the left,
            // the top and the bottom.
            const RECT clip = RectAt(-20, -20, 60, 600);
            surface.CmdChangeSimpleClipRegion(&clip);
            drawn += surface.CmdSolidFill(&rect, &color, 1, nullptr);
        }
        // Guards against a test that passes because nearly everything was refused.
        EXPECT_GT(drawn, 200);
        ASSERT_EQ(session->EndFrame(), RenderResult::Done);

        const Image picture = Noise(kWidth, kHeight, 3);
        // After all that, an ordinary frame must still come out whole.
        ASSERT_TRUE(DrawImage(surface, picture, 0, 0));
        ASSERT_EQ(session->EndFrame(), RenderResult::Done);
        EXPECT_TRUE(ScreenShows(picture));
    }
}

// A picture on the primary surface, and a tile on another, which is blitted to (8, 8) with the destination saved.
struct SavedBeneathATile {
    // The pictures are declared after the references, but all members are initialised before this
    // body runs, so they can be drawn here.
    explicit SavedBeneathATile(Session& session) : surface(session.Primary()), other(session.CreateSurface(1, 16, 16)) {
        EXPECT_TRUE(DrawImage(surface, picture, 0, 0) && DrawImage(other, tile, 0, 0));
    }

    bool Blit() {
        // The expected picture gets the tile whether or not the blit succeeds, so callers have to
        // check the result.
        picture.Paste(tile, 8, 8);
        return surface.CmdBitBlt(nullptr, nullptr, {8, 8}, BitBltFlags::kSourceSurface | BitBltFlags::kSaveDestination,
                                 &other, nullptr, nullptr, 0, kSourceCopy, nullptr, nullptr);
    }

    GfxSurface& surface;
    GfxSurface& other;
    Image picture = Noise(kWidth, kHeight, 1);
    const Image tile = Noise(16, 16, 2);
};

// What a blit saved beneath itself is stale once another blit has been there, even one that failed: a scroll then moves
// what the frame buffer shows.
TEST(D3D11Surface, AFailedBlitStillDropsWhatWasSavedBeneathIt) {
    ModeSession session({}, kWidth, kHeight);
    SavedBeneathATile scene(*session);
    ASSERT_TRUE(scene.Blit());
    // Makes the upload of the next blit fail, after the first blit has saved what lay beneath the
    // tile.
    session.platform->FailCall("Map", E_FAIL, standins::kOnce);
    EXPECT_FALSE(DrawImage(scene.surface, Noise(16, 16, 3), 8, 8));
    const _QWPoint from = {8, 8};
    const _QWPoint to = {40, 8};
    ASSERT_TRUE(scene.surface.CmdSrcToSrcBitBlt(&to, &from, 16, 16, kSourceCopy, nullptr, nullptr));
    // The failed blit drew nothing, so the tile is still at (8, 8), and the scroll has to carry it
    // to (40, 8). Had the saved pixels been used, the picture from beneath the tile would appear
    // there instead.
    scene.picture.Paste(scene.tile, 40, 8);
    EXPECT_TRUE(SameImage(ReadBack(scene.surface), scene.picture));
}

// What goes wrong while the destination is saved is only reported: the blit draws all the same.
TEST(D3D11Surface, ASavingBlitDrawsThoughTheSavingFailed) {
    // Each case names a call that the saving needs, and the line that its failure must leave in
    // the log. The tile is 16 wide and goes to (8, 8), hence the rectangle {8, 8, 24, 24}.
    const struct {
        const char* name;
        Mode mode;
        const char* failingCall;
        const char* line;
    } kCases[] = {
        {"the wait of Direct3D 11 for the queues", kQueues, "ID3D11DeviceContext4::Wait",
         "D3D12CopyEngine::WaitD3D11ImmediateContextOnD3D12CommandQueues"},
        {"the backup texture", {}, "ID3D11Device::CreateTexture2D", "SaveRect :: could not save {8, 8, 24, 24}."},
        {"a piece's copy out of the back buffers, in LVB bypass", kBypass, "IDXGISwapChain::GetBuffer",
         "SaveRect :: could not save {8, 8, 24, 24}."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ModeSession session(c.mode, kWidth, kHeight);
        SavedBeneathATile scene(*session);
        // Setting up the scene makes calls of its own, which must not count.
        session.platform->ResetCounters();
        session.platform->FailCall(c.failingCall, E_OUTOFMEMORY, standins::kOnce);
        EXPECT_TRUE(scene.Blit());
        // Shows that the blit really reached the failing call; otherwise the case would prove
        // nothing.
        EXPECT_EQ(session.platform->GetCounters().faultsInjected, 1u);
        EXPECT_TRUE(session.log.Has(c.line));
        EXPECT_TRUE(SameImage(ReadBack(scene.surface), scene.picture));
    }
}

TEST(D3D11Surface, MarksAFillAndABlitDirtyAsClippedAndAScrollAsGiven) {
    ModeSession session({}, kWidth, kHeight);
    GfxSurface& surface = session->Primary();
    const RECT clip = {-10, 5, 20, kHeight + 10};
    const RECT aroundClip = {-50, -50, 500, 500};
    const _QWColor color = ColorOf(0x336699);
    const _QWPoint from = {-4, 0};
    const _QWPoint to = {30, 30};
    ASSERT_TRUE(surface.CmdChangeSimpleClipRegion(&clip));
    ASSERT_TRUE(surface.CmdSolidFill(&aroundClip, &color, 1, nullptr));
    ASSERT_TRUE(DrawImage(surface, Image(8, 8), kWidth - 3, -2));
    ASSERT_TRUE(surface.CmdSrcToSrcBitBlt(&to, &from, 10, 10, kSourceCopy, nullptr, nullptr));
    // The fill is cut by the clip and the surface to {0, 5, 20, 64}. The blit at (93, -2) is cut
    // by the surface alone to {93, 0, 96, 6}, as the clip region does not apply to it. The scroll
    // keeps its full 10 by 10, although its source starts 4 columns outside. The rectangles are
    // expected in the order of the commands.
    const std::vector<RECT> expected = {{0, 5, 20, kHeight}, {kWidth - 3, 0, kWidth, 6}, {30, 30, 40, 40}};
    EXPECT_EQ(surface.GetDirtyRects(), expected);
}

// One buffer serves a batch, and without a fence it serves every upload.
TEST(D3D11Surface, SteadyFramesOfUploadsMakeNoNewBuffer) {
    const Mode modes[] = {{.name = "NoFences", .gpu = Gpu::NoFences},
                          {.name = "Fences"},
                          {.name = "Batched", .batched = true},
                          {.name = "Queues", .queues = kAllQueues},
                          {.name = "QueuesBatched", .queues = kAllQueues, .batched = true}};
    // Six tiles of 16 pixels fill the width of 96.
    constexpr int kTiles = 6;
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode);
        ModeSession session(mode, kWidth, kHeight);
        // Counts the textures of Direct3D 11 and the resources of Direct3D 12 together, since an
        // upload buffer may be either, so anything else made during the frames would show up too.
        const auto buffersMadeIn = [&](int frames) {
            session.platform->ResetCounters();
            for (int frame = 0; frame < frames; ++frame) {
                for (int tile = 0; tile < kTiles; ++tile)
                    EXPECT_TRUE(DrawImage(session->Primary(), Image(16, 16), tile * 16, 0));
                EXPECT_EQ(session->EndFrame(), RenderResult::Done);
                // Waiting for the work to finish lets the buffers be used again in the next frame.
                EXPECT_TRUE(session->Renderer().FlushSurfaces());
            }
            return session.platform->CallCount("CreateTexture2D") +
                   session.platform->CallCount("CreateCommittedResource");
        };
        // With fences and no batch, each of the six uploads needs a buffer while the earlier ones
        // are still in use. This call also fills the pool for the next line, so the order of the
        // two matters.
        EXPECT_EQ(buffersMadeIn(1), mode.batched || mode.gpu == Gpu::NoFences ? 1u : kTiles);
        // Thirty more uploads have to get by with the buffers of the first frame.
        EXPECT_EQ(buffersMadeIn(5), 0u);
    }
}

TEST(D3D11Surface, SourcesWithoutAlphaAreOpaqueWhateverTheBufferHeld) {
    ModeSession session({.pool = false}, kWidth, kHeight);
    GfxSurface& surface = session->Primary();
    const Owned<GfxBitmap> bitmap(surface.CreateGfxBitmap());
    const Image clear(kWidth, kHeight, 0);
    for (const _Colorspace format : {Colorspace8bppPalette, Colorspace16bpp555, Colorspace16bpp565, ColorspaceRgb24}) {
        // Uploads of zeros leave an alpha of 0 in the buffers, so a conversion that did not write
        // alpha itself would show up as transparent.
        for (int buffer = 0; buffer < 3; ++buffer)
            ASSERT_TRUE(DrawImage(surface, clear, 0, 0));
        // The pitch of four bytes per pixel is more than any of these formats needs, which is
        // allowed.
        ASSERT_TRUE(Blit(surface, nullptr, {}, {kWidth, kHeight, format}, clear.pixels.data(), clear.Pitch()));
        Image copy(kWidth, kHeight);
        ASSERT_TRUE(bitmap->CopyBitmap({}, nullptr, copy.pixels.data(), copy.Pitch(), true));
        // Zero bits are black in each format, and the alpha has to come out as 255.
        EXPECT_TRUE(copy == Image(kWidth, kHeight, 0xFF000000)) << "format " << format;
    }
}

TEST(D3D11Surface, MoreOpenBatchesThanBuffersLoseNothing) {
    for (const uint32_t queues : {0u, kAllQueues}) {
        ModeSession session({.queues = queues, .batched = true, .pool = false}, kWidth, kHeight);
        std::vector<GfxSurface*> surfaces;
        for (uint32_t id = 1; id <= 8; ++id)
            surfaces.push_back(&session->CreateSurface(id, 20, 20));
        // Drawing on all eight surfaces before reading any back keeps their batches open side by
        // side. In a single loop each batch would be finished before the next began.
        for (GfxSurface* surface : surfaces)
            ASSERT_TRUE(DrawImage(*surface, Noise(20, 20, surface->GetSurfaceId()), 0, 0));
        // Each surface has noise seeded with its own number, so pixels that ended up on the wrong
        // surface are noticed.
        for (GfxSurface* surface : surfaces)
            EXPECT_TRUE(SameImage(ReadBack(*surface), Noise(20, 20, surface->GetSurfaceId())));
        EXPECT_EQ(session.log.Count("could not find an unused"), 0u);
    }
}

TEST(D3D11Surface, OneThatTookAnotherOnesIdOutlivesIt) {
    ModeSession session({}, kWidth, kHeight);
    GfxSurface& first = session->Primary();
    // Takes the number of the primary surface while the first one still holds it; destroying the
    // first must then not take away what now belongs to the second.
    GfxSurface& second = session->CreateSurface(kPrimarySurfaceId, kWidth + 10, kHeight + 10);
    session->DestroySurface(first);
    const Image picture = Noise(kWidth + 10, kHeight + 10, 1);
    ASSERT_TRUE(DrawImage(second, picture, 0, 0));
    ASSERT_EQ(session->EndFrame(), RenderResult::Done);
    // The surface is 10 larger each way than the screen, which shows its top left part.
    EXPECT_TRUE(ScreenShows(picture.Crop({0, 0, kWidth, kHeight})));
}

TEST(D3D11Bitmap, CopiesWhatChangedInsideTheAreaBeforeAnyFlush) {
    constexpr Pixel kUntouched = 0x123456;
    const Mode modes[] = {{.batched = true}, {.bypass = true}, {.queues = kAllQueues}};
    for (const Mode& mode : modes) {
        ModeSession session(mode, kWidth, kHeight);
        GfxSurface& surface = session->Primary();
        const Owned<GfxBitmap> bitmap(surface.CreateGfxBitmap());
        const Image picture = Noise(kWidth, kHeight, 1);
        ASSERT_TRUE(DrawImage(surface, picture, 0, 0));
        ASSERT_EQ(session->EndFrame(), RenderResult::Done);

        // The area reaches out on every side, and the first copy takes all of the picture.
        const RECT area = {-5, -7, kWidth + 9, kHeight + 3};
        // The area is 96 + 9 + 5 = 110 wide and 64 + 3 + 7 = 74 high. The marker colour shows
        // which pixels the copy left alone.
        const Image blank(Width(area), Height(area), kUntouched);
        Image copy = blank;
        Image expected = blank;
        // The area starts at (-5, -7), so the surface's origin lands at (5, 7) in the copy.
        expected.Paste(picture, 5, 7);
        ASSERT_TRUE(bitmap->CopyBitmap(area, nullptr, copy.pixels.data(), copy.Pitch(), false));
        EXPECT_TRUE(SameImage(copy, expected));

        // From here on, the copy may bring only what is drawn afterwards.
        bitmap->ClearDirtyRects();
        EXPECT_FALSE(bitmap->HasDirtyRects());
        const Image tile = Noise(10, 10, 2);
        copy = expected = blank;
        for (const int at : {12, 40}) {
            // No frame is ended after this, so the copy has to include work that is still pending.
            ASSERT_TRUE(DrawImage(surface, tile, at, at));
            // The tiles at 12 and 40 land at (17, 19) and (45, 47); everything between them must
            // keep the marker.
            expected.Paste(tile, at + 5, at + 7);
        }
        EXPECT_TRUE(bitmap->HasDirtyRects());
        ASSERT_TRUE(bitmap->CopyBitmap(area, nullptr, copy.pixels.data(), copy.Pitch(), false));
        EXPECT_TRUE(SameImage(copy, expected));

        // 96 * 4 - 1 = 383 bytes, one too few for a row.
        EXPECT_FALSE(bitmap->CopyBitmap({}, nullptr, copy.pixels.data(), kWidth * 4 - 1, true));
        EXPECT_FALSE(bitmap->CopyBitmap({}, nullptr, nullptr, copy.Pitch(), true));
    }
}

TEST(D3D11Bitmap, ReadsTenBitPixelsAndRefusesWiderOnes) {
    constexpr uint32_t kNvidia = 0x10DE;
    constexpr uint32_t kIntel = 0x8086;
    for (const uint32_t vendor : {kIntel, kNvidia}) {
        // The stand-in swap chains have no format of 8 bytes per pixel.
        const TestPlatform platform({.swapChains = vendor == kIntel, .vendorId = vendor});
        Registry registry;
        registry.SetUser(L"OptimizeGpuMemoryUse", 1);
        Session session({.renderer = RendererType::D3D11, .width = 8, .height = 8, .colorMode = Colorspace10Bit});
        GfxSurface& surface = session.Primary();
        const _QWPoint from = {};
        const _QWPoint to = {0, 4};
        ASSERT_TRUE(DrawFill(surface, {0, 0, 8, 4}, 0xFF0000));
        // Copies the red upper half onto the lower one, so that the whole surface is red by way of
        // a scroll.
        ASSERT_TRUE(surface.CmdSrcToSrcBitBlt(&to, &from, 8, 4, kSourceCopy, nullptr, nullptr));
        // Bitmaps cannot be uploaded to a ten-bit surface, while fills and scrolls work.
        EXPECT_FALSE(DrawImage(surface, Image(8, 8), 0, 0));

        const Owned<GfxBitmap> bitmap(surface.CreateGfxBitmap());
        Image copy(8, 8);
        EXPECT_EQ(bitmap->CopyBitmap({}, nullptr, copy.pixels.data(), copy.Pitch(), true), vendor == kIntel);
        // Red takes the low ten bits, 0x3FF, and full alpha the top two, 0xC0000000, together
        // 0xC00003FF: the pixels arrive without conversion. After a refusal the copy must still be
        // zero.
        EXPECT_TRUE(copy == Image(8, 8, vendor == kIntel ? 0xC00003FF : 0));
    }
}

TEST(D3D11Renderer, PresentsAFrameOnlyWhenDirtyAndARepaintOnlyWhenClean) {
    ModeSession session({}, kWidth, kHeight);
    const RECT whole = {0, 0, kWidth, kHeight};
    const auto presents = [&](const auto& flush) {
        // Taking the difference lets the same session serve for every step.
        const uint64_t before = session.platform->GetCounters().presents;
        EXPECT_EQ(flush(), RenderResult::Done);
        return session.platform->GetCounters().presents - before;
    };
    const auto endFrame = [&] { return session->EndFrame(); };
    const auto repaint = [&] { return session->Repaint(whole); };
    EXPECT_EQ(presents(endFrame), 0u);
    ASSERT_TRUE(DrawFill(session->Primary(), whole, 0x336699));
    // While the surface is dirty, a repaint must not present, and the dirty state has to survive
    // both it and the flush below, or the frame after them would present nothing.
    EXPECT_EQ(presents(repaint), 0u);
    EXPECT_EQ(session->Renderer().Flush(false, nullptr, nullptr), RenderResult::NothingToFlush);
    EXPECT_EQ(presents(endFrame), 1u);
    EXPECT_EQ(presents(repaint), 1u);
}

TEST(D3D11Renderer, InSeamlessModeBatchesAndWaitsUnlessTheRegistrySaysOtherwise) {
    using enum CopyEngine::CommandExecuteOption;
    for (const bool configured : {false, true}) {
        const TestPlatform platform;
        Registry registry;
        // Without seamless mode this asks for bypass, which the last check expects not to be in
        // effect.
        registry.SetUser(L"UseLVB", 0);
        if (configured) {
            registry.SetUser(L"EnableOptimizedBltCopy", 0);
            registry.SetUser(L"OptimizeGpuMemoryUse", 0);
        }
        Session session({.renderer = RendererType::D3D11});
        // The mode is set while no renderer runs, so the next one starts with it.
        session.StopRenderer();
        session.SetSeamless(true);
        session.StartRenderer();
        const D3DRenderSettings& settings = *session.Context().GetD3DCommandSettings();
        EXPECT_EQ(settings.enableOptimizedBltCopy, !configured);
        // Written zeros win over the defaults of seamless mode: batching goes off and the commands
        // are executed without waiting.
        EXPECT_EQ(settings.commands.executeOption, configured ? Execute : ExecuteAndWait);
        EXPECT_FALSE(session.Context().IsLvbBypass());
    }
}

TEST(D3D11Renderer, ChoosesTheBestDecoderThatStarts) {
    struct Case {
        _Codec codec;
        bool hardware;
        // How many attempts to open a decoder fail before one succeeds.
        int failingOpens;
        std::optional<DecoderType> type;
    };
    // By default each failed open moves on to the next kind, down to plain software. CodecHwOnly
    // gives nothing without hardware, and CodecAv1 gives up after two failures instead of reaching
    // plain software.
    const Case cases[] = {
        {CodecDefault, true, 0, DecoderType::D3D11},
        {CodecDefault, true, 1, DecoderType::D3D11Software},
        {CodecDefault, true, 2, DecoderType::Software},
        {CodecHwOnly, true, 0, DecoderType::D3D11HwOnlyCodec},
        {CodecHwOnly, false, 0, std::nullopt},
        {CodecAv1, false, 0, DecoderType::D3D11Software},
        {CodecAv1, true, 2, std::nullopt},
        {_Codec{8}, true, 0, std::nullopt},
    };
    ModeSession session({.queues = kAllQueues, .batched = true}, kWidth, kHeight);
    GfxSurface& surface = session->Primary();
    const RECT rect = RectAt(10, 6, 40, 30);
    uint32_t seed = 0;
    for (const auto& [codec, hardware, failingOpens, type] : cases) {
        SCOPED_TRACE(++seed);
        // The count lives in the handler: with one failure to come, the first open sees 1 and
        // fails, the second sees 0 and succeeds, as do later ones.
        kelvor::LoadedControl().onOpen = [left = failingOpens](const KvOpenParams&) mutable { return left-- <= 0; };
        const Owned<GfxDecoder> decoder(
            session->Renderer().CreateDecoder(codec, ColorspaceYuv420, &rect, 1, nullptr, hardware, &surface));
        ASSERT_EQ(decoder ? std::optional(decoder->GetDecoderType()) : std::nullopt, type);
        if (!decoder)
            continue;

        // The upload beneath the video is still gathered when the decoder starts.
        Image picture = Noise(kWidth, kHeight, seed);
        ASSERT_TRUE(DrawImage(surface, picture, 0, 0));
        Image video = Noise(Width(rect), Height(rect), seed);
        const auto frame = kelvor::Frame::FromRgb(ColorspaceYuv420, video.width, video.height, video.pixels);
        bool decoded = false;
        IDecodeBuffer* buffer = decoder->Decode(frame.Bitstream(), frame.Size(), 1, &decoded, 0, true, &decoded);
        const _QWPoint from = {};
        const _QWPoint to = {rect.left, rect.top};
        ASSERT_TRUE(surface.Render(&to, &from, video.width, video.height, buffer, nullptr));
        ASSERT_EQ(session->EndFrame(), RenderResult::Done);
        // Colour is lost on the way through YUV 4:2:0, so the expected pixels are those of the
        // encoded frame, not the original noise.
        video.pixels = frame.Pixels();
        picture.Paste(video, rect.left, rect.top);
        EXPECT_TRUE(ScreenShows(picture, {}, 1));
    }
    kelvor::LoadedControl().onOpen = nullptr;
}

}  // namespace
}  // namespace test

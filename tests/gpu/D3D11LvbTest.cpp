/*
 * Drives D3D11Lvb with copies, fills, blends and reads, and checks the picture, the recorded or
 * executed state, and the moment at which source textures are handed back. The parameterized tests
 * repeat each write on a plain image in memory, then have the frame buffer execute and compare
 * what it shows with that image. Whether work may stay recorded depends on a fence being usable,
 * so they run with and without one. Other tests make single platform calls fail or stall the
 * fences, then check that a later wait still hands the textures back.
 */
#include <functional>
#include <random>
#include <set>

#include "gpu/CopyRect.h"
#include "gpu/copyengine/Direct3D11ContextFence.h"
#include "tests/gpu/GpuFixture.h"
#include "tests/support/TraceCapture.h"

namespace test {
namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 40;
constexpr RECT kWhole = {0, 0, kWidth, kHeight};
constexpr Option kOptions[] = {Option::Record, Option::ExecuteWhenFull, Option::Execute, Option::ExecuteAndWait};

class FrameBuffer : public GpuFixture {
protected:
    using GpuFixture::GpuFixture;

    // Collects what the tracker hands back.
    void Listen(D3D11Lvb& lvb) {
        // The raw pointers are only compared, never followed. The tests keep their own references
        // to the textures, so an address cannot be reused by another texture while it is in the
        // set.
        lvb.GetTracker()->RegisterReleaseCallback([this](ID3D11Resource* resource) { released.insert(resource); });
    }

    // Being a set, it does not show whether a resource came back twice. Tests that run several
    // rounds clear it before each one.
    std::set<ID3D11Resource*> released;
};

// With a fence or without; in a texture or in the swap chains of two windows side by side.
class EveryFrameBuffer : public FrameBuffer, public testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    // The windows meet at x = 50 and together cover the frame buffer, so a write from x = 40 to 60
    // has to be split between two swap chains.
    static constexpr RECT kWindowRects[] = {{0, 0, 50, kHeight}, {50, 0, kWidth, kHeight}};

    // The base class is constructed before the members, so the parameter is read directly here;
    // the field fences has no value yet. By the time the body runs, bypass and lvb are ready for
    // use.
    EveryFrameBuffer() : FrameBuffer({.fences = std::get<0>(GetParam())}) {
        if (!bypass)
            return;
        for (const RECT& rect : kWindowRects)
            windows.push_back(OpenWindow(lvb, rect));
    }

    // In bypass, by presenting all of each back buffer.
    Image Shown() {
        // The order matters: the back buffers are completed first, then everything still recorded
        // is executed, and only then is the picture read or presented. Without Execute, recorded
        // writes would be absent from the result.
        EXPECT_TRUE(lvb.CompleteBackBuffers());
        EXPECT_HRESULT_SUCCEEDED(lvb.Execute());
        if (!bypass)
            return Read(lvb.GetTexture());
        Image shown(kWidth, kHeight);
        for (size_t index = 0; index < windows.size(); ++index) {
            Check(windows[index].swapChain->Present(0, 0));
            Image part(Width(kWindowRects[index]), kHeight);
            // The presented pixels replace the whole vector, so they must be exactly as many as
            // the window's width times kHeight.
            part.pixels = platform.PresentedPixels(windows[index].handle.get());
            shown.Paste(part, kWindowRects[index].left, 0);
        }
        // The frame buffer is told once, after both windows have presented, so that the next frame
        // starts from there.
        lvb.SetPresented();
        return shown;
    }

    const bool fences = std::get<0>(GetParam());
    const bool bypass = std::get<1>(GetParam());
    std::vector<Window> windows;
    Image model{kWidth, kHeight};
    // Must stay below bypass and model, since members are initialized in the order of their
    // declaration and this initializer reads both. The temporary ComPtr is gone once it ends, so
    // the frame buffer has to hold its own reference to the texture.
    D3D11Lvb lvb{Texture(model).Get(), nullptr, bypass, nullptr};
};

TEST_P(EveryFrameBuffer, WritesLandInOrderWhateverTheirOptions) {
    ASSERT_EQ(lvb.IsFenceUsable(), fences);
    Image tile = Noise(30, 20, 1);
    // Pixels with an odd value become fully opaque, which gives the blend below something to draw;
    // the others keep the alpha they have.
    for (Pixel& pixel : tile.pixels)
        pixel |= pixel & 1 ? 0xFF000000 : 0;
    const ComPtr<ID3D11Texture2D> source = Texture(tile);
    const ComPtr<ID3D11Texture2D> scratch = Texture(tile);
    const ComPtr<ID3D11Texture2D> wholeScratch = Texture(model);
    // The seed is fixed, so a failure comes back on the next run. Adding, removing or reordering
    // calls to below changes every write that follows.
    std::mt19937 random(1);
    const auto below = [&](int limit) { return static_cast<int>(random() % limit); };

    for (int frame = 0; frame < 40; ++frame) {
        // The count runs down to zero inclusive, so a frame has 1 to 5 writes, while frames 9, 19,
        // 29 and 39 have 151, enough to go past the limit at which ExecuteWhenFull executes.
        for (int step = frame % 10 == 9 ? 150 : below(5); step >= 0; --step) {
            const Option option = kOptions[below(4)];
            // The largest part starts at (9, 9) and measures 20 by 10, so it ends at (29, 19),
            // inside the 30 by 20 tile. The two targets start at (59, 29) at most and end at (79,
            // 39), inside the frame buffer.
            const RECT part = RectAt(below(10), below(10), 1 + below(20), 1 + below(10));
            const RECT to = PlacedAt(part, {below(kWidth - 20), below(kHeight - 10)});
            const RECT elsewhere = PlacedAt(part, {below(kWidth - 20), below(kHeight - 10)});
            switch (below(6)) {
                case 0:
                    ASSERT_TRUE(lvb.CopyToLvb(source.Get(), part, TopLeft(to), option));
                    model.Paste(tile.Crop(part), to.left, to.top);
                    break;
                case 1: {
                    const CopyRegion regions[] = {{part, {to.left, to.top}}, {part, {elsewhere.left, elsewhere.top}}};
                    ASSERT_TRUE(lvb.CopyToLvb(source.Get(), regions, option));
                    // The two regions may overlap, so the model pastes them in the order of the
                    // array and the later one wins.
                    for (const RECT& rect : {to, elsewhere})
                        model.Paste(tile.Crop(part), rect.left, rect.top);
                    break;
                }
                case 2:
                    // The read takes an option of its own, so a read that is only recorded can be
                    // followed by a write that executes. The write needs the pixels of that read,
                    // which makes their order visible in the picture.
                    ASSERT_TRUE(lvb.CopyFromLvb(scratch.Get(), elsewhere, TopLeft(part), kOptions[below(4)]));
                    ASSERT_TRUE(lvb.CopyToLvb(scratch.Get(), part, TopLeft(to), option));
                    model.Paste(model.Crop(elsewhere), to.left, to.top);
                    break;
                case 3:
                    ASSERT_TRUE(lvb.CopyWithinLvb(wholeScratch.Get(), elsewhere, TopLeft(to), option));
                    // The two rectangles may overlap. Crop yields a separate image before Paste
                    // changes the model, which matches a copy that goes through the scratch
                    // texture.
                    model.Paste(model.Crop(elsewhere), to.left, to.top);
                    break;
                case 4: {
                    const Pixel color = random() & sample::kRgbMask;
                    const _QWColor channels = ColorOf(color);
                    ASSERT_TRUE(lvb.SolidFillLvb(to, {channels.red, channels.green, channels.blue}, option));
                    model.Fill(to, color);
                    break;
                }
                default:
                    ASSERT_TRUE(lvb.BlendToLvb(source.Get(), part, to, option));
                    // In bypass the loop does not run: the blend must report success there and
                    // leave the picture unchanged. Otherwise a pixel with any alpha replaces the
                    // one below it, with no mixing.
                    for (int y = 0; y < Height(part) && !bypass; ++y) {
                        for (int x = 0; x < Width(part); ++x) {
                            if (const Pixel pixel = tile.At(part.left + x, part.top + y); pixel >> 24)
                                model.At(to.left + x, to.top + y) = pixel;
                        }
                    }
            }
        }
        ASSERT_TRUE(SameImage(Shown(), model)) << "frame " << frame;
    }
}

TEST_P(EveryFrameBuffer, RecordsOnlyWithAFenceAndHandsASourceBackOnlyOnceItIsRead) {
    const TraceCapture traces;
    Listen(lvb);
    for (const Option option : kOptions) {
        SCOPED_TRACE(static_cast<int>(option));
        // Each option gets a different picture, so one left over from the previous round cannot
        // pass for the new one.
        model = Noise(kWidth, kHeight, static_cast<uint32_t>(option));
        const ComPtr<ID3D11Texture2D> source = Texture(model);
        released.clear();
        ASSERT_TRUE(lvb.CopyToLvb(source.Get(), kWhole, {}, option));
        // Relies on the enumerators' order, in which Record and ExecuteWhenFull come before
        // Execute. Without a fence, even these two execute at once.
        const bool recorded = fences && option < Option::Execute;
        EXPECT_EQ(lvb.GetState(), recorded ? State::Recorded : State::Executed);
        // With a fence the source is still held after ExecuteAndWait too; it comes back through
        // the ExecuteAndWaitOperationQueue call below.
        EXPECT_EQ(released.contains(source.Get()), !fences);
        // Read sees only what the immediate context was given, so the texture must not match yet
        // while the copy is merely recorded.
        if (!bypass)
            EXPECT_EQ(static_cast<bool>(SameImage(Read(lvb.GetTexture()), model)), !recorded);

        EXPECT_EQ(lvb.ExecuteAndWaitOperationQueue(), S_OK);
        EXPECT_EQ(lvb.GetState(), State::Idle);
        EXPECT_TRUE(released.contains(source.Get()));
        EXPECT_TRUE(SameImage(Shown(), model));
    }
    // Without a fence, an event query does the waiting, and no fence is asked how far it has come.
    EXPECT_EQ(traces.Count("GetCompletedValue"), 0u);
}

INSTANTIATE_TEST_SUITE_P(, EveryFrameBuffer, testing::Combine(testing::Bool(), testing::Bool()), [](const auto& info) {
    return std::string(std::get<0>(info.param) ? "Fence" : "NoFence") + (std::get<1>(info.param) ? "Bypass" : "");
});

// A suite of its own, so that it can be instantiated with bypass always on while the fence still
// varies.
class BypassingFrameBuffer : public EveryFrameBuffer {};

// The first part reaches the GPU in its turn, and the source goes back only once that has run.
TEST_P(BypassingFrameBuffer, AWriteThatFailsPartOfTheWayStillHasItsFirstPartRun) {
    Listen(lvb);
    const Image tile = Noise(20, 10, 3);
    const ComPtr<ID3D11Texture2D> source = Texture(tile);
    // Placed at (10, 5) it ends at x = 30 in the first window; placed at (55, 20) it ends at x =
    // 75 in the second.
    const RECT part = {0, 0, 20, 10};
    // Split at x = 50 into two pieces 10 wide, of which only the left one is drawn when the second
    // fails.
    const RECT across = {40, 30, 60, 35};
    const Pixel color = 0x123456;
    // Each entry names the platform call to fail and how many of its calls succeed first. The
    // firstPart function brings the model up to what must still be drawn, and used is null when
    // the write has no source texture.
    const struct {
        const char* name;
        const char* failingCall;
        uint64_t callsBeforeIt;
        std::function<bool(Option)> write;
        std::function<void()> firstPart;
        ID3D11Resource* used;
    } kWrites[] = {
        {"a copy of two regions, the second into the other window", "GetBuffer", 1,
         [&](Option option) {
             const CopyRegion regions[] = {{part, {10, 5}}, {part, {55, 20}}};
             return lvb.CopyToLvb(source.Get(), regions, option);
         },
         [&] { model.Paste(tile, 10, 5); }, source.Get()},
        // Of the colour and the vertices of the first piece, then of the colour of the second.
        {"a fill across both windows", "Map", 2,
         [&](Option option) { return lvb.SolidFillLvb(across, {0x12, 0x34, 0x56}, option); },
         [&] { model.Fill(Intersection(across, kWindowRects[0]), color | 0xFF000000); }, nullptr},
    };
    for (const auto& write : kWrites) {
        for (const Option option : {Option::ExecuteWhenFull, Option::Execute}) {
            SCOPED_TRACE(testing::Message() << write.name << ", option " << static_cast<int>(option));
            // Finishes the previous round before the set is cleared; otherwise its textures could
            // come back later and be counted for this one.
            ASSERT_EQ(lvb.ExecuteAndWaitOperationQueue(), S_OK);
            released.clear();
            platform.FailCall(write.failingCall, E_FAIL, {.skip = write.callsBeforeIt, .count = 1});
            EXPECT_FALSE(write.write(option));
            // Cleared before anything is shown, because presenting and the next round need these
            // calls to work.
            platform.ClearFaults();
            const bool recorded = fences && option == Option::ExecuteWhenFull;
            EXPECT_EQ(lvb.GetState(), recorded ? State::Recorded : State::Executed);
            if (write.used)
                EXPECT_EQ(released.contains(write.used), !fences);
            write.firstPart();
            EXPECT_TRUE(SameImage(Shown(), model));
            ASSERT_EQ(lvb.ExecuteAndWaitOperationQueue(), S_OK);
            if (write.used)
                EXPECT_TRUE(released.contains(write.used));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, BypassingFrameBuffer, testing::Combine(testing::Bool(), testing::Values(true)),
                         [](const auto& info) { return std::string(std::get<0>(info.param) ? "Fence" : "NoFence"); });

TEST_F(FrameBuffer, AWriteThatFailsBeforeItBeginsHandsItsSourceBackAtOnce) {
    const ComPtr<ID3D11Texture2D> other = Texture({kWidth, kHeight});
    D3D11Lvb lvb(Texture({kWidth, kHeight}).Get(), nullptr, true, nullptr);
    Listen(lvb);
    // The frame buffer is in bypass but has no swap chain, so the copy finds no target and nothing
    // stays recorded that could hold the source.
    EXPECT_FALSE(lvb.CopyToLvb(other.Get(), kWhole, {}, Option::Record));
    EXPECT_EQ(lvb.GetState(), State::Idle);
    EXPECT_TRUE(released.contains(other.Get()));
}

TEST_F(FrameBuffer, TheFiftyFirstCountedWriteExecutesAndAReadCountsTwice) {
    const ComPtr<ID3D11Texture2D> other = Texture({kWidth, kHeight});
    D3D11Lvb lvb(Texture({kWidth, kHeight}).Get(), nullptr, false, nullptr);
    const auto callsUntilExecuted = [&](const auto& call) {
        // Gives the number of the call after which the state is no longer Recorded: 1 if the first
        // call already executes. A result of 200 is the cap and means that none did.
        int calls = 1;
        while (call() && lvb.GetState() == State::Recorded && calls < 200)
            ++calls;
        return calls;
    };
    EXPECT_EQ(callsUntilExecuted([&] { return lvb.CopyToLvb(other.Get(), kWhole, {}, Option::Record); }), 200);
    // The 200 writes recorded just before do not count towards the limit, or this would execute
    // much sooner than on call 51.
    EXPECT_EQ(callsUntilExecuted([&] { return lvb.SolidFillLvb(kWhole, {}, Option::ExecuteWhenFull); }), 51);
    // 25 reads count as 50 and still fit; the 26th makes 52 and executes. The count must have
    // started again after the fills.
    EXPECT_EQ(callsUntilExecuted([&] { return lvb.CopyFromLvb(other.Get(), kWhole, {}, Option::ExecuteWhenFull); }),
              26);
}

TEST_F(FrameBuffer, AnotherOnesSignalDoesNotHandBackWhatIsOnlyRecorded) {
    const ComPtr<ID3D11Texture2D> recordedSource = Texture({kWidth, kHeight});
    const ComPtr<ID3D11Texture2D> executedSource = Texture({kWidth, kHeight});
    D3D11Lvb first(Texture({kWidth, kHeight}).Get(), nullptr, false, nullptr);
    // Shares the fence and the tracker of the first, so progress signalled by one is visible to
    // the other, and the callback registered through the first hears of both.
    D3D11Lvb second(Texture({kWidth, kHeight}).Get(), first.GetFence(), false, first.GetTracker());
    Listen(first);
    ASSERT_TRUE(first.CopyToLvb(recordedSource.Get(), kWhole, {}, Option::Record));
    ASSERT_TRUE(second.CopyToLvb(executedSource.Get(), kWhole, {}, Option::Execute));
    ASSERT_EQ(second.ExecuteAndWaitOperationQueue(), S_OK);
    // Compares the whole set, so it also proves that the texture recorded by the first has not
    // come back.
    EXPECT_EQ(released, std::set<ID3D11Resource*>{executedSource.Get()});
    ASSERT_EQ(first.ExecuteAndWaitOperationQueue(), S_OK);
    EXPECT_TRUE(released.contains(recordedSource.Get()));
}

TEST_F(FrameBuffer, AfterAFailedSignalOrWaitTheNextWaitHandsEverythingBack) {
    const ComPtr<ID3D11Texture2D> source = Texture({kWidth, kHeight});
    D3D11Lvb lvb(Texture({kWidth, kHeight}).Get(), nullptr, false, nullptr);
    Listen(lvb);
    platform.FailCall("ID3D11DeviceContext4::Signal", E_FAIL, standins::kOnce);
    // The copy still reports success although its signal fails; only the log shows the failure.
    ASSERT_TRUE(lvb.CopyToLvb(source.Get(), kWhole, {}, Option::Execute));
    EXPECT_TRUE(log.Has("Direct3D11FenceSync::SignalCommandQueue"));
    platform.StallFences(true);
    // While the fences are stalled the wait fails, and it must neither reset the state nor hand
    // anything back, since the GPU may still be reading the source.
    EXPECT_EQ(lvb.ExecuteAndWaitOperationQueue(), E_FAIL);
    EXPECT_EQ(lvb.GetState(), State::Executed);
    EXPECT_TRUE(released.empty());
    platform.StallFences(false);
    EXPECT_EQ(lvb.ExecuteAndWaitOperationQueue(), S_OK);
    EXPECT_TRUE(released.contains(source.Get()));
}

TEST_F(FrameBuffer, InBypassWithoutASwapChainWritesFailAndChangeNothing) {
    const ComPtr<ID3D11Texture2D> other = Texture({kWidth, kHeight});
    D3D11Lvb lvb(Texture({kWidth, kHeight}).Get(), nullptr, true, nullptr);
    EXPECT_FALSE(lvb.CopyToLvb(other.Get(), kWhole, {}, Option::Record));
    EXPECT_FALSE(lvb.CopyFromLvb(other.Get(), kWhole, {}, Option::Execute));
    EXPECT_FALSE(lvb.SolidFillLvb(kWhole, {}, Option::Execute));
    // One message for each of the three calls: reads and fills are refused just as copies are,
    // whatever their option.
    EXPECT_EQ(log.Count("GetLvbRegion :: swap chains are empty."), 3u);
    EXPECT_EQ(lvb.GetState(), State::Idle);
}

}  // namespace
}  // namespace test

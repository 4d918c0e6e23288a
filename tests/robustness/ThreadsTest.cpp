// Drawing, decoding, flushing, bitmap copies and mode changes, all at once. A deadlock ends in the launcher's timeout.
#include <condition_variable>
#include <thread>

#include "tests/robustness/Variants.h"
#include "tests/support/Video.h"
#include "tests/support/hostile/HostileServer.h"

namespace test {
namespace {

using namespace tev::gfx;
using namespace renderers;

using Job = std::function<void(int round)>;

// With two monitors a change of mode replaces the windows. Each drawing thread has a part of the picture to itself.
constexpr RECT kLeftMonitor = {0, 0, 160, 120};
constexpr RECT kRightMonitor = {160, 0, 320, 120};
// The four drawing areas tile the 320 by 120 picture: rows 0 to 40 for blits, 40 to 60 for copies,
// and 60 to 120 for the two videos side by side. The threads paste into the shared `picture`
// without a lock, so an overlap would be a data race and would leave the expected pixels
// undecided.
constexpr RECT kBlitted = {0, 0, 320, 40};
constexpr RECT kCopied = {0, 40, 320, 60};
constexpr RECT kVideos[] = {{0, 60, 160, 120}, {160, 60, 320, 120}};

constexpr _QWDrawHint kVideoHint = {CodecDefault, _QWDrawHint::kCodecApplies};

// All jobs start each round together, so that none is over before the others have begun.
void RunTogether(int rounds, const std::vector<Job>& jobs) {
    std::mutex mutex;
    std::condition_variable arrived;
    // Counts arrivals over all rounds and is never reset, so no thread has to clear it between
    // rounds.
    size_t arrivals = 0;
    // Declared after the mutex, the condition and the counter, so it is destroyed before them.
    // Destroying a jthread joins it, hence RunTogether returns only when every job has finished
    // its last round.
    std::vector<std::jthread> threads;
    for (const Job& job : jobs) {
        // The captured `job` refers to the element of `jobs`, not to a loop variable, and stays
        // valid because the threads are joined before the caller's vector goes.
        threads.emplace_back([&] {
            for (int round = 0; round < rounds; ++round) {
                std::unique_lock lock(mutex);
                ++arrivals;
                arrived.notify_all();
                // With nine jobs, round 0 waits for 9 arrivals and round 1 for 18. The test must
                // be "at least": a quick thread may finish its job and arrive for the next round,
                // making the count 10, before a slow one has woken from this wait.
                arrived.wait(lock, [&] { return arrivals >= (round + 1) * jobs.size(); });
                // Without this the jobs would run one after another under the lock.
                lock.unlock();
                job(round);
            }
        });
    }
}

class Threads : public Scenario {
protected:
    static constexpr int kCallsPerRound = 4;

    void SetUp() override {
        Start({.width = 320,
               .height = 120,
               .monitors = {{kLeftMonitor, kLeftMonitor}, {kRightMonitor, kRightMonitor}},
               .companions = {sample::kDecoderLibrary}});
    }

    // Records the image in `picture` as well as returning it. A later call for the same place
    // overwrites the earlier one, so at the end `picture` holds what was drawn last.
    Image NoiseFor(const RECT& place, int seed) {
        const Image image = Noise(Width(place), Height(place), seed);
        picture.Paste(image, place.left, place.top);
        return image;
    }

    void Blit(int round) {
        for (int call = 0; call < kCallsPerRound; ++call) {
            // The fill is not recorded in `picture`, because the image drawn next covers the same
            // rectangle completely.
            EXPECT_TRUE(DrawFill(session->Primary(), kBlitted, round));
            EXPECT_TRUE(DrawImage(session->Primary(), NoiseFor(kBlitted, round + call), kBlitted.left, kBlitted.top));
        }
    }

    void CopyFromNewSurface(int round) {
        const sample::Owned<GfxSurface> surface(session->Renderer().CreateSurface(1, Width(kCopied), Height(kCopied)));
        // A failed assertion returns from this function only. The thread still arrives for the
        // next round, so the other jobs are not left waiting.
        ASSERT_TRUE(surface);
        const Image image = NoiseFor(kCopied, round);
        EXPECT_TRUE(DrawImage(*surface, image, 0, 0));
        // Checks the off-screen surface by itself, before its content goes to the screen at
        // `kCopied`.
        EXPECT_TRUE(SameImage(ReadBack(*surface), image));
        EXPECT_TRUE(session->Primary().CmdBitBlt(nullptr, nullptr, {kCopied.left, kCopied.top},
                                                 BitBltFlags::kSourceSurface, surface.get(), nullptr, nullptr, 0,
                                                 kSourceCopy, nullptr, nullptr));
        session->Renderer().DestroySurface(surface.get());
    }

    void PlayVideo(const RECT& place, int round) {
        const sample::Owned<GfxDecoder> decoder(session->Renderer().CreateDecoder(
            CodecDefault, ColorspaceYuv420, &place, 1, nullptr, true, &session->Primary()));
        ASSERT_TRUE(decoder);
        for (int call = 0; call < kCallsPerRound; ++call) {
            // Round 2 plays seeds 2 to 5, so successive frames differ. The last one stays in
            // `picture` until the next round.
            const kelvor::Frame frame = NoiseFrame(ColorspaceYuv420, place, round + call);
            picture.Paste(ImageOf(frame), place.left, place.top);
            const _QWPoint at = {place.left, place.top};
            const _QWPoint origin = {};
            EXPECT_TRUE(session->Primary().Render(&at, &origin, frame.Width(), frame.Height(), Decode(*decoder, frame),
                                                  &kVideoHint));
        }
    }

    void Flush() {
        for (int call = 0; call < kCallsPerRound; ++call) {
            session->EndFrame();
            session->Repaint(picture.Bounds());
        }
        session->Renderer().FlushSurfaces();
    }

    void CopyBitmap() {
        const sample::Owned<GfxBitmap> bitmap(session->Primary().CreateGfxBitmap());
        ASSERT_TRUE(bitmap);
        Image copy(picture.width, picture.height);
        // Neither the result nor the copied pixels are checked, since other threads may be drawing
        // meanwhile. The content is compared once they have all ended.
        for (int call = 0; call < kCallsPerRound; ++call)
            bitmap->CopyBitmap({}, nullptr, copy.pixels.data(), copy.Pitch(), bitmap->HasDirtyRects());
        session->Primary().DeleteGfxBitmap(bitmap.get());
    }

    void ChangeMode(HostileInput& input) {
        switch (input.Between(0, 4)) {
            case 0:
                return session->Scale({input.Between(50, 400), input.Between(50, 200)});
            case 1:
                return session->Scroll({200, 100}, {input.Between(0, 120), input.Between(0, 20)});
            case 2:
                return session->ShowUnscaled();
            case 3:
                return session->Context().SetDimSettings(input.OneIn(2), 50);
            default:
                return session->SetSeamless(input.OneIn(2));
        }
    }

    // A host may well do it while it handles a message of its main window.
    void ChangeModeOnEitherThread(HostileInput& input, int round) {
        // Even rounds change the mode on the job's own thread, odd rounds through the windows'
        // Run.
        if (round % 2 == 0)
            ChangeMode(input);
        else
            session->host.windows.Run([&] { ChangeMode(input); });
    }

    void MoveWindow(HWND window, int round) {
        // In round 7 the window is 101 wide at 7, 10, since 7 % 3 adds one pixel. Position and
        // width both vary, so the window is resized as well as moved.
        const RECT place = RectAt(round % 50, 10, 100 + round % 3, 80);
        session->host.seamless.Move(window, place, Moved(place, 600, 400));
    }
};

INSTANTIATE_TEST_SUITE_P(, Threads,
                         testing::Values(kGdi, kGdiOnD3D11, TrackingText(kD3D9), Bypassing(kD3D9Hybrid), kD3D11Bypass,
                                         Batching(kD3D11Queues), kD3D11Hybrid),
                         testing::PrintToStringParamName());

TEST_P(Threads, EverythingAtOnce) {
    // The server's drawing has to stay off the primary surface, because `picture` records none of
    // it and the comparisons below would fail.
    HostileServer server(*session, HostileSeed(), HostileServer::Reach::OffScreenOnly);
    // Only the mode job draws from this input, so its sequence does not depend on how the other
    // threads are scheduled.
    HostileInput modes(HostileSeed(), 0, 0);
    const HWND window = session->host.seamless.Open({0, 0, 100, 80}, RectAt(600, 400, 100, 80));
    RunTogether(
        HostileRounds(6),
        {[&](int round) { Blit(round); }, [&](int round) { CopyFromNewSurface(round); },
         [&](int round) { PlayVideo(kVideos[0], round); }, [&](int round) { PlayVideo(kVideos[1], round); },
         [&](int) { Flush(); }, [&](int) { CopyBitmap(); }, [&](int round) { ChangeModeOnEitherThread(modes, round); },
         [&](int round) { MoveWindow(window, round); },
         [&](int) {
             for (int call = 0; call < kCallsPerRound; ++call)
                 server.Draw();
             server.Decode();
         }});
    // All threads have been joined by now, so the checks from here on read shared state without a
    // lock. The two video jobs decode on threads of their own, yet no calls into the control may
    // have overlapped.
    EXPECT_EQ(kelvor::LoadedControl().overlappingCalls, 0);

    server.Withdraw();
    // There a video's last frame is only in the windows, and goes with them.
    if (GetParam().name != "D3D9HybridBypass") {
        EXPECT_TRUE(SameImage(ReadBack(session->Primary()), picture, kVideoTolerance));
        RepaintAll();
        EXPECT_TRUE(ScreenShows(picture, {}, kVideoTolerance));
    }
    // The new image covers the video areas too, so the last comparison needs no video tolerance.
    // It also runs for the configuration skipped above, and shows that drawing still works after
    // the rounds.
    Draw(Noise(picture.width, picture.height, 1));
    EXPECT_TRUE(ScreenShows(picture));
}

}  // namespace
}  // namespace test

// Modes that change between frames under hostile calls: what the host reads back is what it drew.
#include "tests/robustness/HostileCommands.h"
#include "tests/support/hostile/GoneWindows.h"

namespace test {
namespace {

// The host changes modes between frames while a hostile server works on off-screen surfaces of its own. After every
// flush, what the host reads back of the screen surface is what it drew there, whatever the mode. Every configuration
// runs on the stand-ins: around these changes plain Wine's Direct3D 9 now and then reads back a picture one step old,
// and its Direct3D 9 and 11 can lose a draw that a swap chain's creation follows.
class HostileModes : public HostileCommands {
protected:
    static constexpr uint32_t kOwnSurfaceId = 7;

    // The modes in which a frame is flushed: after a hostile server's changes, the flush may fail.
    enum class Modes { Honest, Absurd };

    // A server that keeps to surfaces of its own, so that the host's picture is known.
    HostileServer OffScreenServer() {
        return HostileServer(*session, input.Bits(), HostileServer::Reach::OffScreenOnly);
    }

    // Hostile calls, a change that the host draws, a flush and a read back. A hostile flush is read back too.
    void Frame(HostileServer& server, Modes modes = Modes::Honest) {
        using S = HostileServer;
        constexpr Call kCalls[] = {&S::Draw,      &S::Draw,  &S::Decode,        &S::CopyBitmap,
                                   &S::TrackText, &S::Flush, &S::ReplaceSurface};
        for (int call = 0; call < 8; ++call) {
            const Call made = kCalls[server.input.Bits() % std::size(kCalls)];
            (server.*made)();
            if (made == &S::Flush)
                ExpectReadBack(server);
        }
        DrawChange();
        const RenderResult result = session->EndFrame();
        if (modes == Modes::Honest)
            EXPECT_EQ(result, RenderResult::Done) << "in frame " << frame_;
        ExpectReadBack(server);
    }

    // The first frames after a mode has ended, then an honest frame that shows on the screen.
    void ExpectFramesAfterTheMode(HostileServer& server) {
        Frame(server);
        Frame(server);
        server.Withdraw();
        ExpectHonestFrameShows();
    }

    void ExpectReadBack(HostileServer& server) {
        SCOPED_TRACE(server.input.TakeJournal());
        EXPECT_TRUE(SameImage(ReadBack(session->Primary()), picture)) << "in frame " << frame_;
    }

    // A surface of its own, drawn and bound to `window`; after a frame it reads back as drawn.
    tev::gfx::GfxSurface& BindOwnSurface(HostileServer& server, HWND window, const Image& own) {
        tev::gfx::GfxSurface& surface = session->CreateSurface(kOwnSurfaceId, own.width, own.height);
        EXPECT_TRUE(DrawImage(surface, own, 0, 0));
        surface.SetTargetHandle(false, window);
        Frame(server);
        EXPECT_TRUE(SameImage(ReadBack(surface), own));
        return surface;
    }

    // Covers a new part of the picture, copies another and fills a third.
    void DrawChange() {
        tev::gfx::GfxSurface& primary = session->Primary();
        const Image image = Noise(input.Between(1, 90), input.Between(1, 70), ++frame_);
        const POINT at = Inside(image.width, image.height);
        picture.Paste(image, at.x, at.y);
        EXPECT_TRUE(DrawImage(primary, image, at.x, at.y));

        const int width = input.Between(1, 120);
        const int height = input.Between(1, 90);
        const POINT from = Inside(width, height);
        const POINT to = Inside(width, height);
        const _QWPoint source = {from.x, from.y};
        const _QWPoint destination = {to.x, to.y};
        picture.Paste(picture.Crop(RectAt(from.x, from.y, width, height)), to.x, to.y);
        EXPECT_TRUE(primary.CmdSrcToSrcBitBlt(&destination, &source, width, height, kSourceCopy, nullptr, nullptr));

        const POINT corner = Inside(30, 20);
        const Pixel color = image.At(0, 0);
        picture.Fill(RectAt(corner.x, corner.y, 30, 20), color);
        EXPECT_TRUE(DrawFill(primary, RectAt(corner.x, corner.y, 30, 20), color));
    }

    POINT Inside(int width, int height) {
        return {input.Between(0, kWidth - width), input.Between(0, kHeight - height)};
    }

    static RECT OnScreen(const RECT& sessionRect) { return tev::gfx::Moved(sessionRect, 800, 500); }

    uint32_t frame_ = 0;
};

INSTANTIATE_TEST_SUITE_P(, HostileModes, testing::ValuesIn(renderers::WithVariants()),
                         testing::PrintToStringParamName());

TEST_P(HostileModes, SeamlessOnAndOff) {
    HostileServer server = OffScreenServer();
    sample::SeamlessWindows& list = session->host.seamless;
    for (int round = 0; round < HostileRounds(1) && !HasFailure(); ++round) {
        Frame(server);
        session->SetSeamless(true);
        const RECT inside = RectAt(20, 30, 90, 70);
        const RECT over = RectAt(-15, -10, 60, 50);  // over the session's left and top edges
        const HWND moving = list.Open(inside, OnScreen(inside));
        const HWND closing = list.Open(over, OnScreen(over));
        Frame(server);
        Frame(server);
        // To the far corner of the session, and larger.
        const RECT corner = RectAt(kWidth - 100, kHeight - 80, 100, 80);
        list.Move(moving, corner, OnScreen(corner));
        Frame(server);

        // A window that shows a surface of its own.
        tev::gfx::GfxSurface& surface = BindOwnSurface(server, closing, Noise(60, 50, 99));
        list.Close(closing);
        Frame(server);
        session->DestroySurface(surface);

        // The first frames after seamless mode, and after it ended while a window was open.
        session->SetSeamless(false);
        Frame(server);
        Frame(server);
        list.Close(moving);
        Frame(server);
    }
    server.Withdraw();
    ExpectHonestFrameShows();
}

TEST_P(HostileModes, SeamlessWindowListsThatNameGoneWindows) {
    HostileServer server = OffScreenServer();
    const RECT place = RectAt(30, 20, 100, 80);
    GoneWindows gone(session->host, place, OnScreen(place));
    sample::SeamlessWindows& list = session->host.seamless;
    session->SetSeamless(true);
    const HWND shown = list.Open(place, OnScreen(place));
    const auto registerGone = [&] { session->library.GfxRegisterSeamless(&session->Renderer(), gone.Head()); };
    registerGone();
    Frame(server);
    Frame(server);

    // A surface bound to the window that is gone.
    tev::gfx::GfxSurface& surface = BindOwnSurface(server, gone.ClosedWindow(), Noise(40, 30, 98));

    // The host's own window closes too, and the list holds only what is gone.
    list.Close(shown);
    registerGone();
    Frame(server);
    session->DestroySurface(surface);
    Frame(server);
    session->SetSeamless(false);
    ExpectFramesAfterTheMode(server);
}

TEST_P(HostileModes, ScalingToOtherWindowSizes) {
    HostileServer server = OffScreenServer();
    for (const SIZE window : {SIZE{101, 75}, SIZE{404, 300}, SIZE{251, 307}, SIZE{1, 1}}) {
        SCOPED_TRACE(testing::Message() << window.cx << 'x' << window.cy);
        session->Scale(window);
        Frame(server);
        Frame(server);
    }
    session->ShowUnscaled();
    ExpectFramesAfterTheMode(server);
}

// A view offset at either end of its range: of the offsets that keep the view inside the session, and of the type.
TEST_P(HostileModes, ScrollingToEitherEndOfTheOffsets) {
    HostileServer server = OffScreenServer();
    constexpr SIZE kView = {120, 90};
    const POINT offsets[] = {{0, 0},
                             {kWidth - kView.cx, kHeight - kView.cy},
                             {INT32_MAX, INT32_MAX},
                             {INT32_MIN, INT32_MIN},
                             {kWidth - kView.cx, 0}};
    for (const POINT offset : offsets) {
        SCOPED_TRACE(testing::Message() << "offset " << offset.x << ',' << offset.y);
        session->Scroll(kView, offset);
        Frame(server);
        Frame(server);
    }
    session->Scroll({kWidth, kHeight}, {});
    Frame(server);
    session->ShowUnscaled();
    ExpectFramesAfterTheMode(server);
}

TEST_P(HostileModes, ChangedByTheServer) {
    using S = HostileServer;
    HostileServer server = OffScreenServer();
    constexpr Call kChanges[] = {&S::ChangeMode, &S::ChangeMode, &S::ChangeSeamlessWindow};
    for (int frame = 0; frame < HostileRounds(8) && !HasFailure(); ++frame) {
        for (int change = 0; change < 2; ++change)
            (server.*kChanges[server.input.Bits() % std::size(kChanges)])();
        Frame(server, Modes::Absurd);
    }
    server.Withdraw();
    ExpectHonestFrameShows();
}

}  // namespace
}  // namespace test

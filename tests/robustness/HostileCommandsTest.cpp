// Whatever the server sends: no crash, no hang, no misuse of the GPU, and the next honest frame is right.
#include "core/PixelFormats.h"
#include "tests/robustness/Variants.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/LentPicture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/hostile/GoneWindows.h"
#include "tests/support/hostile/HostileServer.h"

namespace test {
namespace {

using Call = void (HostileServer::*)();

// Even, because Direct3D 9 stretches a picture of any other size by a pixel.
constexpr uint32_t kWidth = 202;
constexpr uint32_t kHeight = 150;

// Wine's GDI survives bad memory, so the host touches both ends of each bitmap that it is handed.
void Touch(const void* bits, const _QWBitmapInfo& info) {
    if (const uint64_t size = tev::gfx::DibPitch(info) * info.height; size > 0) {
        const auto* const bytes = static_cast<const volatile uint8_t*>(bits);
        std::ignore = bytes[0] + bytes[size - 1];
    }
}

void ReadWholeBitmaps(TevGraphTable& graph) {
    graph.GraphBlitDIB = [](HGDC* dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                            int32_t sourceY, const void* bits, const _QWBitmapInfo* info, uint8_t rop3) {
        Touch(bits, *info);
        EXPECT_TRUE(tev::gfx::RectContainsRect(tev::gfx::RectFromSize(info->width, info->height),
                                               tev::gfx::RectFromPositionSize(sourceX, sourceY, width, height)));
        return sample::Graphics::Table().GraphBlitDIB(dc, x, y, width, height, sourceX, sourceY, bits, info, rop3);
    };
}

// The sample session throws when it is refused something.
bool Succeeds(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

class HostileCommands : public Scenario {
protected:
    void SetUp() override {
        constexpr RECT kLeft = {0, 0, 90, kHeight};
        constexpr RECT kRight = {90, 0, kWidth, kHeight};
        SessionOptions options = {.width = kWidth, .height = kHeight, .companions = {sample::kDecoderLibrary}};
        ChooseSettings();
        if (input.OneIn(2))
            options.monitors = {{kLeft, kLeft}, {kRight, kRight}};
        Start(options);
        ReadWholeBitmaps(session->host.tables.graph);
    }

    void ChooseSettings() {
        registry_.SetUser(L"D3DCommandExecuteOption", input.Between(0, 3));
        registry_.SetUser(L"D3DMaxQueuedCommands", input.OneOf({2, 50}));
        for (const wchar_t* name : {L"D3DEnableUploadBufferPool", L"OptimizeGpuMemoryUse", L"UseDirectComposition",
                                    L"UseGpuForColorConversion", L"Direct3DVersion", L"GdiPreferQuality"})
            registry_.SetUser(name, input.OneIn(2));
        registry_.SetMachine(L"UseRendering", input.OneIn(2));
    }

    // Rounds of calls, each followed by an honest frame.
    void Withstand(HostileServer& server, int rounds, int callsPerRound, const std::vector<Call>& calls) {
        for (int round = 0; round < HostileRounds(rounds) && !HasFailure(); ++round) {
            for (int call = 0; call < callsPerRound; ++call)
                (server.*calls[server.input.Bits() % calls.size()])();
            server.Withdraw();
            SCOPED_TRACE(server.input.TakeJournal());
            ExpectHonestFrameShows();
        }
    }

    void ExpectWhateverIsDrawnShows(HostileServer& server) {
        ExpectHonestFrameShows();
        const int rounds = HostileRounds(10);
        int changes = 0;
        for (int round = 0; round < rounds && !HasFailure(); ++round) {
            for (int call = 0; call < 30; ++call)
                server.Draw();
            SCOPED_TRACE(server.input.TakeJournal());
            EXPECT_EQ(session->EndFrame(), RenderResult::Done);
            const Image before = std::exchange(picture, ReadBack(session->Primary()));
            changes += picture != before;
            EXPECT_TRUE(ScreenShows(picture));
        }
        EXPECT_GT(changes, rounds / 3) << "too little gets past the first checks";
    }

    void ExpectHonestFrameShows() {
        Draw(Noise(kWidth, kHeight, ++frames_));
        const _QWPoint source = {30, 20};
        const _QWPoint destination = {41, 57};
        picture.Paste(picture.Crop(RectAt(source.x, source.y, 120, 90)), destination.x, destination.y);
        EXPECT_TRUE(
            session->Primary().CmdSrcToSrcBitBlt(&destination, &source, 120, 90, kSourceCopy, nullptr, nullptr));
        Fill(RectAt(7, 9, 50, 30), 0x336699);
        EXPECT_TRUE(ShowsOutlines() ? SameImage(ReadBack(session->Primary()), picture) : ScreenShows(picture));
    }

    bool ShowsOutlines() { return session->Context().IsVisualizationEnabled(); }

    HostileInput input{HostileSeed() * 1000 + uint32_t(std::hash<std::string>()(GetParam().name) % 1000), kWidth,
                       kHeight};

private:
    Registry registry_;
    uint32_t frames_ = 0;
};

INSTANTIATE_TEST_SUITE_P(, HostileCommands, testing::ValuesIn(renderers::WithVariants()),
                         testing::PrintToStringParamName());

TEST_P(HostileCommands, DrawingDecodingCopyingAndFlushing) {
    using S = HostileServer;
    S server(*session, input.Bits());
    if (!ShowsOutlines())
        ExpectWhateverIsDrawnShows(server);
    Withstand(server, 5, 50,
              {&S::Draw, &S::Draw, &S::Draw, &S::TrackText, &S::Decode, &S::CopyBitmap, &S::Flush, &S::ReplaceSurface});
}

TEST_P(HostileCommands, ModesAndSeamlessWindows) {
    using S = HostileServer;
    S server(*session, input.Bits());
    Withstand(server, 3, 30,
              {&S::Draw, &S::Draw, &S::Flush, &S::Flush, &S::Flush, &S::Decode, &S::CopyBitmap, &S::ChangeMode,
               &S::ChangeMode, &S::ChangeSeamlessWindow, &S::ReplaceSurface});
}

// The host changes modes between frames while a hostile server works on off-screen surfaces of its own. After every
// flush, what the host reads back of the screen surface is what it drew there, whatever the mode. Every configuration
// runs on the stand-ins: around these changes plain Wine's Direct3D 9 now and then reads back a picture one step old,
// and its Direct3D 9 and 11 can lose a draw that a swap chain's creation follows.
class HostileModes : public HostileCommands {
protected:
    static constexpr uint32_t kOwnSurfaceId = 7;

    // Hostile calls, a change that the host draws, a flush and a read back. A hostile flush is read back too. After
    // absurd mode changes, as in `hostileMode`, the flush may fail.
    void Frame(HostileServer& server, bool hostileMode = false) {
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
        if (!hostileMode)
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
    HostileServer server(*session, input.Bits(), false);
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

        // A window that shows a surface of its own, which reads back as drawn too.
        const Image own = Noise(60, 50, 99);
        tev::gfx::GfxSurface& surface = session->CreateSurface(kOwnSurfaceId, own.width, own.height);
        EXPECT_TRUE(DrawImage(surface, own, 0, 0));
        surface.SetTargetHandle(false, closing);
        Frame(server);
        EXPECT_TRUE(SameImage(ReadBack(surface), own));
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
    HostileServer server(*session, input.Bits(), false);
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
    const Image own = Noise(40, 30, 98);
    tev::gfx::GfxSurface& surface = session->CreateSurface(kOwnSurfaceId, own.width, own.height);
    EXPECT_TRUE(DrawImage(surface, own, 0, 0));
    surface.SetTargetHandle(false, gone.ClosedWindow());
    Frame(server);
    EXPECT_TRUE(SameImage(ReadBack(surface), own));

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
    HostileServer server(*session, input.Bits(), false);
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
    HostileServer server(*session, input.Bits(), false);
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
    HostileServer server(*session, input.Bits(), false);
    constexpr Call kChanges[] = {&S::ChangeMode, &S::ChangeMode, &S::ChangeSeamlessWindow};
    for (int frame = 0; frame < HostileRounds(8) && !HasFailure(); ++frame) {
        for (int change = 0; change < 2; ++change)
            (server.*kChanges[server.input.Bits() % std::size(kChanges)])();
        Frame(server, true);
    }
    server.Withdraw();
    ExpectHonestFrameShows();
}

using LyingPictures = HostileCommands;

std::vector<Configuration> WithGdiOnDirect3D9() {
    std::vector<Configuration> all = renderers::kAll;
    all.push_back(renderers::DrawingByGdi(renderers::kD3D9));
    return all;
}

INSTANTIATE_TEST_SUITE_P(, LyingPictures, testing::ValuesIn(WithGdiOnDirect3D9()), testing::PrintToStringParamName());

// A host's picture whose buffer ends in the fifth of the seven rows that it describes, after the sixth pixel: what the
// buffer holds is drawn, and a copy that would read past its end is refused. Where the host's graphics table draws,
// it gets a repacked copy at either pitch: at 40 because its rows are 36 bytes apart, and at 36 too because it would
// read all seven rows.
TEST_P(LyingPictures, AreReadOnlyWithinTheirCapacity) {
    const Image image = Noise(9, 7, 4);
    const struct {
        _QWPoint from;
        uint32_t width;
        uint32_t height;
        bool fits;
    } cases[] = {
        {{1, 2}, 5, 3, true},  {{5, 4}, 1, 1, true},  {{3, 0}, 3, 5, true},           {{1, 2}, 6, 3, false},
        {{0, 4}, 9, 1, false}, {{6, 4}, 2, 2, false}, {{3, 0}, 3, UINT32_MAX, false}, {{7, 5}, 1, 1, false},
    };
    int x = 3;
    for (const uint32_t pitch : {36u, 40u}) {
        const uint32_t capacity = 4 * pitch + 6 * sizeof(Pixel);
        const GuardedBuffer bytes(capacity);
        for (uint32_t row = 0; row < 5; ++row) {
            std::memcpy(bytes.data() + row * pitch, &image.pixels[row * image.width],
                        std::min<size_t>(image.Pitch(), capacity - row * pitch));
        }
        LentPicture lying({image.Info(), pitch, capacity}, bytes.data());
        for (const auto& [from, width, height, fits] : cases) {
            SCOPED_TRACE(testing::Message()
                         << "pitch " << pitch << " from " << from.x << ',' << from.y << ", " << width << 'x' << height);
            const LogCapture log;
            const _QWPoint to = {x, 11};
            EXPECT_EQ(session->Primary().Render(&to, &from, width, height, &lying, nullptr), fits);
            if (fits)
                picture.Paste(image.Crop(RectAt(from.x, from.y, width, height)), to.x, to.y);
            else
                EXPECT_TRUE(log.Has("GetCmdRenderRects: invalid region ["));
            x += 11;
        }
    }
    EXPECT_EQ(session->EndFrame(), RenderResult::Done);
    EXPECT_TRUE(ScreenShows(picture));
    ExpectHonestFrameShows();
}

class HostileSizes : public HostileCommands {
protected:
    void Attack() {
        HostileServer server(*session, input.Bits());
        for (int call = 0; call < 30; ++call)
            server.Draw();
        for (int call = 0; call < 3; ++call) {
            server.Decode();
            server.Flush();
        }
    }
};

INSTANTIATE_TEST_SUITE_P(, HostileSizes, testing::ValuesIn(renderers::kAll), testing::PrintToStringParamName());

TEST_P(HostileSizes, OfTheScreenSurfaceAndOfTheSession) {
    const SessionLayout honest = session->host.layout;
    for (int round = 0; round < HostileRounds(1) && !HasFailure(); ++round) {
        for (int surface = 0; surface < 4; ++surface) {
            session->DestroySurface(session->Primary());
            const uint32_t width = input.Side();
            if (Succeeds([&] { session->CreateSurface(0, width, input.Side()); })) {
                Attack();
                session->DestroySurface(session->Primary());
            }
            session->CreateSurface(0, kWidth, kHeight);
            SCOPED_TRACE(input.TakeJournal());
            ExpectHonestFrameShows();
        }

        for (int attempt = 0; attempt < 2; ++attempt) {
            session->StopRenderer();
            SessionLayout& layout = session->host.layout;
            layout = {.monitorIndex = uint16_t(input.Extreme()), .width = input.Side(), .height = input.Side()};
            for (int count = input.Between(0, 3); count > 0; --count)
                layout.monitors.push_back({input.Place(), input.Place()});
            if (Succeeds([&] { session->StartRenderer(); }))
                Attack();
        }
        session->StopRenderer();
        session->host.layout = honest;
        session->StartRenderer();
        SCOPED_TRACE(input.TakeJournal());
        EXPECT_EQ(session->Renderer().GetRendererType(), GetParam().options.renderer);
        ExpectHonestFrameShows();
    }
}

}  // namespace
}  // namespace test

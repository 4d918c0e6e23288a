// Frames on their way through the loaded DLL, from CreateDecoder to the screen.
#include <thread>

#include "tests/support/LogCapture.h"
#include "tests/support/Session.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/Video.h"

namespace tev::gfx {
namespace {

using namespace test;

constexpr uint32_t kProfileWithBypass = 2;
constexpr uint32_t kProfileWithoutBypass = 3;
constexpr RECT kOddPlace = RectAt(21, 31, 101, 75);
constexpr RECT kCorner = {256, 192, 320, 240};

struct Video {
    Video(Session& session, const RECT& where, bool hardware = true, _Colorspace source = ColorspaceYuv420,
          GfxSurface* target = nullptr)
        : surface(target ? *target : session.Primary()),
          place(where),
          format(source),
          decoder(session.Renderer().CreateDecoder(CodecDefault, source, &where, 1, nullptr, hardware, &surface)) {}

    // Decodes and renders a frame, and pastes what it should look like into the picture.
    bool Play(uint32_t seed, Image& picture) const {
        const kelvor::Frame frame = NoiseFrame(format, place, seed);
        picture.Paste(ImageOf(frame), place.left, place.top);
        IDecodeBuffer* const buffer = decoder ? Decode(*decoder, frame) : nullptr;
        const _QWPoint at = {place.left, place.top};
        const _QWPoint origin = {};
        return buffer && surface.Render(&at, &origin, frame.Width(), frame.Height(), buffer, nullptr);
    }

    GfxSurface& surface;
    RECT place;
    _Colorspace format;
    sample::Owned<GfxDecoder> decoder;
};

class Playback : public testing::TestWithParam<RendererType> {
protected:
    Session& Start(uint32_t profile, std::vector<std::string> companions = {sample::kDecoderLibrary}) {
        session_.reset();
        session_.emplace(SessionOptions{.renderer = GetParam(), .profile = profile, .companions = companions});
        EXPECT_TRUE(DrawImage(session_->Primary(), picture_, 0, 0));
        EXPECT_EQ(session_->EndFrame(), RenderResult::Done);
        return *session_;
    }

    testing::AssertionResult FrameShows() {
        EXPECT_EQ(session_->EndFrame(), RenderResult::Done);
        return ScreenShows(picture_, {}, kVideoTolerance);
    }

    bool IsGdi() const { return GetParam() == RendererType::Gdi || GetParam() == RendererType::GdiHybrid; }

    TestPlatform platform_;
    LogCapture log_;
    std::optional<Session> session_;
    Image picture_ = Noise(320, 240, 1);
};

std::string RendererName(const testing::TestParamInfo<RendererType>& info) {
    return sample::NameOf(info.param);
}

INSTANTIATE_TEST_SUITE_P(All, Playback,
                         testing::Values(RendererType::Gdi, RendererType::GdiHybrid, RendererType::D3D9,
                                         RendererType::D3D9Hybrid, RendererType::D3D11, RendererType::D3D11Hybrid),
                         RendererName);

TEST_P(Playback, FramesReachTheScreenInOrderWithTheDrawing) {
    Session& session = Start(kProfileWithoutBypass);
    kelvor::Control& library = kelvor::LoadedControl();
    for (const bool onGpu : {true, false}) {
        SCOPED_TRACE(onGpu ? "on the GPU" : "in system memory");
        library.onOpen = [=](const KvOpenParams& params) { return onGpu || params.outputColorspace != ColorspaceNone; };
        const Video odd(session, kOddPlace);
        const Video corner(session, kCorner, true, onGpu ? ColorspaceYuv420 : ColorspaceYuv422);
        ASSERT_TRUE(odd.decoder && corner.decoder);
        EXPECT_EQ(odd.decoder->GetDecoderType() != DecoderType::Software, onGpu && !IsGdi());

        for (uint32_t frame = 0; frame < 3; ++frame) {
            const Image under = Noise(40, 40, frame), over = Noise(30, 20, frame + 10);
            EXPECT_TRUE(DrawImage(session.Primary(), under, 100, 90));
            picture_.Paste(under, 100, 90);
            EXPECT_TRUE(odd.Play(frame, picture_));
            EXPECT_TRUE(corner.Play(frame, picture_));
            EXPECT_TRUE(DrawImage(session.Primary(), over, 10, 40));
            picture_.Paste(over, 10, 40);
            ASSERT_TRUE(FrameShows()) << "frame " << frame;
        }
    }
    EXPECT_EQ(library.contexts, 0);
    EXPECT_EQ(library.swapChainFrames, 0);
}

TEST_P(Playback, WithoutAWholeLibraryThereIsNoDecoderAndDrawingGoesOn) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "LoadLibrary"},
        {{"without-KvReconfig/kelvor.dll"}, "GetProcAddress (KvReconfig)"},
        {{"without-StopQwsrContext/kelvor.dll"}, "GetProcAddress (StopQwsrContext)"},
    };
    for (const auto& [companions, call] : cases) {
        log_.Clear();
        Session& session = Start(kProfileWithBypass, companions);
        EXPECT_TRUE(log_.Has("CKelvorDll::CKelvorDll :: " + call));
        EXPECT_FALSE(Video(session, kOddPlace).decoder);
        EXPECT_EQ(bool(log_.Has("tev::gfx::DXVADecoder::Initialize :: KelvorDllInit Failed.")), !IsGdi());

        const auto color = static_cast<Pixel>(call.size());
        EXPECT_TRUE(DrawFill(session.Primary(), kOddPlace, color));
        picture_.Fill(kOddPlace, color);
        EXPECT_TRUE(FrameShows()) << call;
    }
}

using Bypass = Playback;

INSTANTIATE_TEST_SUITE_P(Capable, Bypass, testing::Values(RendererType::D3D9Hybrid, RendererType::D3D11), RendererName);

TEST_P(Bypass, FramesGoStraightIntoTheWindowUntilASoftwareDecoderEndsIt) {
    Session& session = Start(kProfileWithBypass);
    kelvor::Control& library = kelvor::LoadedControl();
    const Video direct(session, kOddPlace);
    EXPECT_TRUE(log_.Has("Bypassing LVB for {21, 31, 122, 106}"));
    for (uint32_t frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(direct.Play(frame, picture_));
        ASSERT_TRUE(FrameShows()) << "frame " << frame;
    }
    EXPECT_EQ(library.swapChainFrames, 3);

    library.onOpen = [](const KvOpenParams& params) { return params.outputColorspace != ColorspaceNone; };
    const Video software(session, kCorner);
    EXPECT_EQ(library.detaches, 1);
    EXPECT_TRUE(software.Play(3, picture_));
    EXPECT_TRUE(FrameShows());
    EXPECT_TRUE(SameImage(ReadBack(session.Primary()), picture_, kVideoTolerance))
        << "the last frame is not in the LVB";
    EXPECT_TRUE(direct.Play(4, picture_));
    EXPECT_TRUE(FrameShows());
    EXPECT_EQ(library.swapChainFrames, 3);
}

TEST_P(Bypass, OutlastsAnOffScreenDecoderButNotOneOutsideTheWindows) {
    constexpr char kEnded[] = "disabling LVB bypass";
    Session& session = Start(kProfileWithBypass);
    const Video offScreen(session, kOddPlace, true, ColorspaceYuv420, &session.CreateSurface(1, 128, 128));
    Image surfacePicture = Noise(128, 128, 2);
    EXPECT_TRUE(DrawImage(offScreen.surface, surfacePicture, 0, 0));
    EXPECT_TRUE(offScreen.Play(1, surfacePicture));
    EXPECT_TRUE(SameImage(ReadBack(offScreen.surface), surfacePicture, kVideoTolerance));
    EXPECT_FALSE(log_.Has(kEnded));

    EXPECT_TRUE(Video(session, {400, 0, 416, 16}).decoder);
    EXPECT_TRUE(log_.Has("Bypassing LVB failed (decoder might reject lvb bypass) {400, 0, 416, 16}"));
    EXPECT_TRUE(log_.Has(kEnded));
}

TEST_P(Bypass, SurvivesDecodingAndDecodersComingAndGoingWhileTheWindowsChange) {
    Session& session = Start(kProfileWithBypass);
    kelvor::Control& library = kelvor::LoadedControl();
    const Video steady(session, kOddPlace);
    std::atomic<int> failures = 0;
    {
        const auto repeat = [&](auto play) {
            return std::jthread([&, play](const std::stop_token& stop) {
                for (Image ignored; !stop.stop_requested(); Sleep(1))
                    failures += !play(ignored);
            });
        };
        const std::jthread decoding = repeat([&](Image& picture) { return steady.Play(1, picture); });
        const std::jthread churning = repeat([&](Image& picture) { return Video(session, kCorner).Play(2, picture); });
        const auto presentAfterMoreFrames = [&] {
            const int before = library.frames;
            EXPECT_TRUE(Eventually([&] { return testing::AssertionResult(library.frames > before + 2); }));
            EXPECT_EQ(session.EndFrame(), RenderResult::Done);
        };
        for (int round = 0; round < 4; ++round) {
            for (const uint8_t dimmed : {1, 0}) {
                session.Context().SetDimSettings(dimmed, 50);
                presentAfterMoreFrames();
            }
            session.Scale({200, 150});
            presentAfterMoreFrames();
            session.ShowUnscaled();
            presentAfterMoreFrames();
        }
        session.Scroll({160, 120}, {8, 8});
        presentAfterMoreFrames();
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(library.overlappingCalls, 0);
    EXPECT_GT(library.swapChainFrames, 0);
    EXPECT_GE(library.detaches, 4);

    session.ShowUnscaled();
    EXPECT_TRUE(DrawImage(session.Primary(), picture_, 0, 0));
    EXPECT_TRUE(steady.Play(3, picture_));
    EXPECT_TRUE(FrameShows());
}

}  // namespace
}  // namespace tev::gfx

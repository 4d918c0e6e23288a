// Frames on their way through the loaded DLL, from CreateDecoder to the screen.
#include "core/util/Handles.h"
#include "tests/support/Deadline.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/KeptBlock.h"
#include "tests/video/Playback.h"
#include "video/GpuDecodeBuffer.h"
#include "video/SysDecodeBuffer.h"

namespace tev::gfx {
namespace {

using namespace test;
using namespace test::renderers;

// A context that the library opens with an output colour space converts into system memory.
bool OpensInSystemMemory(const KvOpenParams& params) {
    return params.outputColorspace != ColorspaceNone;
}

// The library refuses to open on the GPU, so that the decoders made from here on are software decoders.
void DecodeInSystemMemoryFromNowOn() {
    kelvor::LoadedControl().onOpen = OpensInSystemMemory;
}

INSTANTIATE_TEST_SUITE_P(, Playback, testing::ValuesIn(kAll), testing::PrintToStringParamName());

TEST_P(Playback, FramesReachTheScreenInOrderWithTheDrawing) {
    Session& session = Start();
    kelvor::Control& library = kelvor::LoadedControl();
    for (const bool onGpu : {true, false}) {
        SCOPED_TRACE(onGpu ? "on the GPU" : "in system memory");
        library.onOpen = [=](const KvOpenParams& params) { return onGpu || OpensInSystemMemory(params); };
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
    EXPECT_EQ(library.swapChainFrames, GetParam().name == kD3D11Bypass.name ? 6 : 0);
}

// A host may describe its video again on an open decoder. The context goes on as it was opened, and so does the
// picture that it converts to.
TEST_P(Playback, ASecondDescriptionLeavesTheSoftwareDecoderAsItWasOpened) {
    Session& session = Start();
    DecodeInSystemMemoryFromNowOn();
    const Video video(session, kOddPlace);
    ASSERT_TRUE(video.decoder);
    for (const _Colorspace source : {ColorspaceYuv422, ColorspaceYuv420})
        EXPECT_TRUE(video.decoder->Initialize(source, &kOddPlace, 1, nullptr));
    for (uint32_t frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(video.Play(frame, picture_)) << "frame " << frame;
        ASSERT_TRUE(FrameShows()) << "frame " << frame;
    }
}

// The host lends the decoder's buffer a block of its own, too small for the picture and of a size that the buffer is
// not told: the buffer takes memory of its own again before anything is written.
TEST_P(Playback, ASoftwareDecodersBufferWritesNothingPastTheHostsMemory) {
    Session& session = Start();
    DecodeInSystemMemoryFromNowOn();
    const Video video(session, RectAt(40, 30, 64, 64));
    ASSERT_TRUE(video.decoder);
    const kelvor::Frame first = NoiseFrame(ColorspaceYuv420, video.place, 1);
    IDecodeBuffer* const buffer = Decode(*video.decoder, first);
    ASSERT_TRUE(buffer);
    const GuardedBuffer hosts(256);

    // As the host itself would convert a picture.
    buffer->SetResource(hosts.data());
    ASSERT_TRUE(buffer->Reset(64, 64, FrameInfoOf(*buffer).frame.colorspace));
    EXPECT_NE(buffer->GetResource(), hosts.data());
    const kelvor::Frame second = NoiseFrame(ColorspaceYuv420, video.place, 2);
    const int32_t steps[3] = {second.Step(0), second.Step(1), second.Step(2)};
    const uint8_t* const planes[3] = {second.Plane(0), second.Plane(1), second.Plane(2)};
    const RECT whole = RectAt(0, 0, 64, 64);
    ASSERT_TRUE(session.library.ColorConvertYuvToRgb(ColorspaceYuv420, FrameInfoOf(*buffer).frame.colorspace, steps,
                                                     planes, &whole, 1, buffer));
    const _QWPoint at = {40, 30}, origin = {};
    EXPECT_TRUE(video.surface.Render(&at, &origin, 64, 64, buffer, nullptr));
    picture_.Paste(ImageOf(second), 40, 30);
    EXPECT_TRUE(FrameShows());

    // As the decoder converts the next ones: the host's block with no size or one too small, or no block with a size.
    const std::pair<void*, uint32_t> lendings[] = {{hosts.data(), 0}, {hosts.data(), 256}, {nullptr, 1 << 20}};
    for (uint32_t frame = 3; const auto& [lent, capacity] : lendings) {
        buffer->SetResource(lent);
        if (capacity)
            static_cast<SysDecodeBuffer*>(buffer)->SetCapacity(capacity);
        ASSERT_TRUE(video.Play(frame, picture_)) << "frame " << frame;
        ASSERT_TRUE(FrameShows()) << "frame " << frame++;
    }
    EXPECT_EQ(std::ranges::count(hosts.bytes(), 0), 256) << "the host's block was written";
}

using WithoutAWholeLibrary = Playback;

INSTANTIATE_TEST_SUITE_P(, WithoutAWholeLibrary, testing::Values(kGdi, kD3D9Hybrid, kD3D11Bypass),
                         testing::PrintToStringParamName());

TEST_P(WithoutAWholeLibrary, ThereIsNoDecoderAndDrawingGoesOn) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "LoadLibrary"},
        {{"without-KvReconfig/kelvor.dll"}, "GetProcAddress (KvReconfig)"},
        {{"without-StopQwsrContext/kelvor.dll"}, "GetProcAddress (StopQwsrContext)"},
    };
    for (const auto& [companions, call] : cases) {
        log_.Clear();
        Session& session = Start(companions);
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

INSTANTIATE_TEST_SUITE_P(, Bypass, testing::Values(kD3D9Bypass, kD3D11Bypass), testing::PrintToStringParamName());

TEST_P(Bypass, FramesGoStraightIntoTheWindowUntilASoftwareDecoderEndsIt) {
    Session& session = Start();
    kelvor::Control& library = kelvor::LoadedControl();
    const Video direct(session, kOddPlace);
    EXPECT_TRUE(log_.Has("Bypassing LVB for {21, 31, 122, 106}"));
    for (uint32_t frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(direct.Play(frame, picture_));
        ASSERT_TRUE(FrameShows()) << "frame " << frame;
    }
    EXPECT_EQ(library.swapChainFrames, 3);

    DecodeInSystemMemoryFromNowOn();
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

TEST_P(Bypass, EachDecoderWritesIntoTheWindowOfItsMonitor) {
    constexpr RECT kLeft = {0, 0, 160, 240}, kRight = {160, 0, 320, 240};
    Session& session = Start({sample::kDecoderLibrary}, {{kLeft, kLeft}, {kRight, kRight}});
    const Video left(session, kOddPlace), right(session, kCorner);
    for (uint32_t frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(left.Play(frame, picture_) && right.Play(frame, picture_));
        ASSERT_TRUE(FrameShows()) << "frame " << frame;
    }
    EXPECT_EQ(kelvor::LoadedControl().swapChainFrames, 6);
}

TEST_P(Bypass, OutlastsAnOffScreenDecoderButNotOneOutsideTheWindows) {
    constexpr char kEnded[] = "disabling LVB bypass";
    Session& session = Start();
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

using HostsTexture = Playback;

// The Direct3D 9 renderer's decoders take no Direct3D 11 buffer of the host's.
INSTANTIATE_TEST_SUITE_P(, HostsTexture, testing::Values(kD3D11Bypass), testing::PrintToStringParamName());

// A host that gives the decoder a texture of its own has the frames written into it again once bypass has ended.
TEST_P(HostsTexture, ReceivesTheFramesAgainAfterBypass) {
    Session& session = Start();
    kelvor::Control& library = kelvor::LoadedControl();
    std::optional<D3D11DecodeBuffer> hostsBuffer;  // outlives the decoder, as the host's buffers have to
    const Video direct(session, kOddPlace);
    IDecodeBuffer* const own = Decode(*direct.decoder, NoiseFrame(ColorspaceYuv420, kOddPlace, 1));
    ASSERT_TRUE(own && own->GetType() == DecodeBufferD3D11);
    ComPtr<ID3D11Device> device;
    static_cast<ID3D11Texture2D*>(own->GetResource())->GetDevice(&device);
    const D3D11_TEXTURE2D_DESC desc = {320, 240, 1, 1, DXGI_FORMAT_B8G8R8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT};
    ComPtr<ID3D11Texture2D> texture;
    ASSERT_EQ(device->CreateTexture2D(&desc, nullptr, &texture), S_OK);
    hostsBuffer.emplace(texture.Get());
    ASSERT_TRUE(direct.decoder->Initialize(ColorspaceYuv420, &kOddPlace, 1, &*hostsBuffer));
    for (uint32_t frame = 2; frame < 4; ++frame)
        EXPECT_EQ(Decode(*direct.decoder, NoiseFrame(ColorspaceYuv420, kOddPlace, frame)), &*hostsBuffer);
    EXPECT_EQ(library.swapChainFrames, 3);

    DecodeInSystemMemoryFromNowOn();
    const Video software(session, kCorner);
    EXPECT_EQ(library.detaches, 1);
    EXPECT_EQ(hostsBuffer->GetResource(), texture.Get());
    void* writtenInto = nullptr;
    library.onDecode = [&](const KvDecodeParams& params) { return writtenInto = params.buffer->GetResource(), true; };
    EXPECT_EQ(Decode(*direct.decoder, NoiseFrame(ColorspaceYuv420, kOddPlace, 4)), &*hostsBuffer);
    library.onDecode = nullptr;
    EXPECT_EQ(writtenInto, texture.Get());
}

// Against the documented order, as a host that ends in the wrong order does. The renderer's memory may be the host's
// again by then, so the decoder touches none of it: it refuses to decode, and lets go of what is its own.
using AfterItsRenderer = Playback;

INSTANTIATE_TEST_SUITE_P(, AfterItsRenderer, testing::Values(kD3D9, kD3D9Hybrid, kD3D9Bypass, kD3D11, kD3D11Bypass),
                         testing::PrintToStringParamName());

TEST_P(AfterItsRenderer, ADecoderTouchesNothingOfIt) {
    Session& session = Start();
    const kelvor::Control& library = kelvor::LoadedControl();
    Video video(session, kOddPlace);
    ASSERT_TRUE(video.Play(1, picture_));
    ASSERT_TRUE(FrameShows());
    ASSERT_NE(video.decoder->GetDecoderType(), DecoderType::Software);

    const KeptBlock renderer(session.library.Module(), &session.Renderer());
    session.StopRenderer();
    ASSERT_TRUE(renderer.Kept());
    EXPECT_EQ(Decode(*video.decoder, NoiseFrame(ColorspaceYuv420, kOddPlace, 2)), nullptr);
    {
        const Deadline deadline("The decoder's Release");
        video.decoder.reset();
    }
    EXPECT_EQ(renderer.Changed(), 0u);
    EXPECT_EQ(library.contexts, 0);
    EXPECT_EQ(log_.Count("the renderer that made the decoder is gone."), 2u);
}

}  // namespace
}  // namespace tev::gfx

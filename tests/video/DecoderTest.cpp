// The decoders on their own, on Wine's Direct3D 9 and 11.
#include <thread>

#include "renderer/Renderer.h"
#include "sample/VistrelLibrary.h"
#include "tests/support/Images.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Printers.h"
#include "tests/support/RealD3D9.h"
#include "tests/support/Video.h"
#include "video/DXVADecoder.h"
#include "video/FfmpegSwDecoder.h"
#include "video/GpuDecodeBuffer.h"
#include "video/Kelvor.h"
#include "video/SysDecodeBuffer.h"

namespace tev::gfx {
namespace {

using namespace test;

// A picture of 37 by 23 with its corner at (11, 6). It fits inside the kSide surfaces with a
// margin on each side, so a misplaced picture or a write outside it changes the comparison.
constexpr RECT kPlace = {11, 6, 48, 29};
constexpr int kSide = 64;
// The device type comes first, then whether the decoding is done in hardware.
constexpr DecoderCandidate kD3D9 = {DecoderDeviceD3D9, true};
constexpr DecoderCandidate kD3D11 = {DecoderDeviceD3D11, true};
constexpr DecoderCandidate kD3D11Software = {DecoderDeviceD3D11, false};

class WithLibrary : public testing::Test {
protected:
    WithLibrary() {
        EXPECT_EQ(KelvorDllInit(), S_OK);
        library_.onOpen = [this](const KvOpenParams& params) { return opened_ = params, true; };
        library_.onDecode = [this](const KvDecodeParams& params) { return decoded_ = params, true; };
    }

    // Decoders are locals of the tests and are gone by now, so a context that is still counted was
    // leaked. The check comes before KelvorDllUninit, while the binding is still in place.
    ~WithLibrary() override {
        EXPECT_EQ(library_.contexts, 0);
        KelvorDllUninit();
    }

    // Once it is loaded, the binding finds it by its name.
    UniqueModule module_{LoadLibraryW((sample::VistrelLibrary::BuildFolder() / "standins" / "kelvor.dll").c_str())};
    // Declared after module_, so the library is loaded before its control is asked for. Members go
    // in reverse order, which also frees the module last.
    kelvor::Control& library_ = kelvor::LoadedControl();
    // These are plain copies of the structures: the pointers in them are good for comparing, but
    // what they point to may be gone after the call.
    KvOpenParams opened_ = {};
    KvDecodeParams decoded_ = {};
    LogCapture log_;
};

using SoftwareDecoder = WithLibrary;

// Reads the top left width by height pixels through the buffer's own pitch, as the buffer can be
// larger than the picture. With 24 bits and a width of 5, pixel 7 is row 1, column 2, at byte
// pitch + 6. Three bytes are copied for either format, so the fourth byte of 32-bit output is not
// compared.
Image PictureIn(IDecodeBuffer& buffer, int width, int height) {
    const DecodeBufferInfo info = FrameInfoOf(buffer);
    const size_t bytes = info.frame.colorspace == ColorspaceRgb32 ? 4 : 3;
    Image image(width, height);
    for (size_t pixel = 0; pixel < image.pixels.size(); ++pixel)
        std::memcpy(&image.pixels[pixel],
                    static_cast<uint8_t*>(buffer.GetResource()) + pixel / width * info.pitch + pixel % width * bytes,
                    3);
    return image;
}

TEST_F(SoftwareDecoder, DecodesEverySourceFormatIntoABufferWithRoomAtOddEdges) {
    // A 5 by 3 picture at an odd right and bottom edge; the buffer must come out two larger each
    // way, 7 by 5.
    constexpr RECT kSmall = {10, 20, 15, 23};
    for (const _Colorspace source : {ColorspaceYuv420, ColorspaceYuv422, ColorspaceYuv444Rgb, ColorspaceYuv444Bgr}) {
        for (const _Colorspace output : {ColorspaceRgb24, ColorspaceRgb32}) {
            SCOPED_TRACE(testing::Message() << source << " to " << output);
            const auto decoder = Renderer::CreateSwDecoder(CodecDefault, {output});
            ASSERT_TRUE(decoder->Initialize(source, &kSmall, 1, nullptr));
            const kelvor::Frame frame = NoiseFrame(source, kSmall, source);
            IDecodeBuffer* const buffer = Decode(*decoder, frame);
            ASSERT_TRUE(buffer);
            const _QWBitmapInfo info = FrameInfoOf(*buffer).frame;
            EXPECT_EQ(std::pair(info.width, info.height), std::pair(7u, 5u));
            // 4:2:2 goes to 24 bits even when 32 were asked for, in line with the pairs that the
            // converter supports.
            EXPECT_EQ(info.colorspace, source == ColorspaceYuv422 ? ColorspaceRgb24 : output);
            EXPECT_TRUE(SameImage(PictureIn(*buffer, 5, 3), ImageOf(frame), kVideoTolerance));
        }
    }
    // Four sources times two outputs make eight decoders, each destroyed at the end of its round,
    // and each must report its context once.
    EXPECT_EQ(log_.Count("tev::gfx::FfmpegSwDecoder::Terminate :: purged context  [10, 20, 15, 23]"), 8u);
}

TEST_F(SoftwareDecoder, ASecondInitializeKeepsTheContextAndDescribesTheNewBuffer) {
    // Declared before the decoder, which is given its address and so must not outlive it.
    SysDecodeBuffer hostBuffer;
    const auto decoder = Renderer::CreateSwDecoder(CodecDefault, {ColorspaceRgb32});
    const kelvor::Frame frame = NoiseFrame(ColorspaceYuv420, kPlace, 1);
    ASSERT_TRUE(decoder->Initialize(ColorspaceYuv420, &kPlace, 1, &hostBuffer));
    EXPECT_EQ(Decode(*decoder, frame), &hostBuffer);

    ASSERT_TRUE(decoder->Initialize(ColorspaceYuv420, &kPlace, 1, nullptr));
    IDecodeBuffer* const own = Decode(*decoder, frame);
    // Without a host buffer the decoder falls back to one of its own, and must not go on writing
    // to the earlier one.
    ASSERT_TRUE(own && own != &hostBuffer);
    EXPECT_TRUE(SameImage(PictureIn(*own, frame.Width(), frame.Height()), ImageOf(frame), kVideoTolerance));
    EXPECT_EQ(library_.opens, 1);
}

// A second Initialize keeps the context, and so the output that the context converts to.
TEST_F(SoftwareDecoder, KeepsTheOutputOfItsContextWhateverTheSourceIsSaidToBeNext) {
    // In the first two cases the first source opens the context and settles the output: 32 bits
    // for 4:2:0, 24 for 4:2:2. In the third that open fails, so there is no context to keep and
    // the next Initialize chooses afresh.
    const struct {
        std::vector<_Colorspace> sources;
        bool firstOpenFails;
        _Colorspace output;
    } cases[] = {
        {{ColorspaceYuv420, ColorspaceYuv422, ColorspaceYuv420}, false, ColorspaceRgb32},
        {{ColorspaceYuv422, ColorspaceYuv420}, false, ColorspaceRgb24},
        {{ColorspaceYuv422, ColorspaceYuv420}, true, ColorspaceRgb32},
    };
    for (const auto& [sources, firstOpenFails, output] : cases) {
        SCOPED_TRACE(testing::Message() << sources.front() << (firstOpenFails ? " not opened" : " opened"));
        // std::exchange hands back the old value and leaves false, so at most the first open
        // fails. The parameters are stored even for a refused open, so opened_ ends up with the
        // latest attempt.
        library_.onOpen = [this, fails = firstOpenFails](const KvOpenParams& params) mutable {
            opened_ = params;
            return !std::exchange(fails, false);
        };
        const auto decoder = Renderer::CreateSwDecoder(CodecDefault, {ColorspaceRgb32});
        for (const _Colorspace source : sources)
            decoder->Initialize(source, &kPlace, 1, nullptr);
        EXPECT_EQ(opened_.outputColorspace, output);
        // The frame follows the source that the context was opened with, not the one named last.
        // In the second case that is 4:2:2, although 4:2:0 was said after it.
        const kelvor::Frame frame = NoiseFrame(opened_.source, kPlace, 1);
        IDecodeBuffer* const buffer = Decode(*decoder, frame);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(FrameInfoOf(*buffer).frame.colorspace, output);
        EXPECT_TRUE(SameImage(PictureIn(*buffer, frame.Width(), frame.Height()), ImageOf(frame), kVideoTolerance));
    }
}

TEST_F(SoftwareDecoder, RefusedFramesNeverReachTheLibrary) {
    const kelvor::Frame frame = NoiseFrame(ColorspaceYuv420, kPlace, 1);
    SysDecodeBuffer hostBuffer;
    const auto decoder = Renderer::CreateSwDecoder(CodecDefault, {ColorspaceRgb32});
    EXPECT_FALSE(Decode(*decoder, frame)) << "not open";
    ASSERT_TRUE(decoder->Initialize(ColorspaceYuv420, &kPlace, 1, &hostBuffer));
    ASSERT_TRUE(Decode(*decoder, frame));

    // Clears the record of the good frame, so that a null bitstream at the end proves that no
    // later call arrived.
    decoded_ = {};
    int opaque = 0;
    EXPECT_FALSE(decoder->Decode(nullptr, 1, 1, &opaque, 0, true, nullptr));
    EXPECT_FALSE(decoder->Decode(frame.Bitstream(), frame.Size(), 1, nullptr, 0, true, nullptr));
    // The buffer still holds the first frame's pixels, too few for these.
    for (const RECT& place : {RECT{0, 0, 70000, 70000}, RECT{0, 0, 2, 16385}, RECT{INT32_MIN, 0, INT32_MAX, 2},
                              RECT{48, 6, 11, 29}, RECT{11, 7, 48, 6}}) {
        // Initialize accepts each of these places and the refusal comes with the frame. At 4 bytes
        // a pixel the first needs over 19 billion bytes, more than 32 bits can count. The third is
        // 4294967295 wide, beyond a signed int, and the last two have a width of -37 and a height
        // of -1.
        ASSERT_TRUE(decoder->Initialize(ColorspaceYuv420, &place, 1, &hostBuffer));
        EXPECT_FALSE(Decode(*decoder, frame)) << place;
    }
    EXPECT_TRUE(decoder->Terminate());
    EXPECT_FALSE(Decode(*decoder, frame)) << "terminated";
    EXPECT_EQ(decoded_.bitstream, nullptr);
}

TEST_F(SoftwareDecoder, DoesNotStartWithoutItsCodecFormatOrContext) {
    // Here no decoder is made at all, while the later cases get a decoder whose Initialize fails.
    EXPECT_FALSE(Renderer::CreateSwDecoder(CodecHwOnly, {}));
    EXPECT_FALSE(Renderer::CreateSwDecoder(CodecDefault, {Colorspace16bpp565})
                     ->Initialize(ColorspaceYuv420, &kPlace, 1, nullptr));
    EXPECT_TRUE(log_.Has("tev::gfx::FfmpegSwDecoder::Initialize: Invalid color space"));
    EXPECT_FALSE(Renderer::CreateSwDecoder(CodecDefault, {})->Initialize(ColorspaceYuv420, nullptr, 1, nullptr));
    // The arguments are now good, so the refusal comes from the library's open and Initialize has
    // to pass it on.
    library_.onOpen = [](const KvOpenParams&) { return false; };
    EXPECT_FALSE(Renderer::CreateSwDecoder(CodecDefault, {})->Initialize(ColorspaceYuv420, &kPlace, 1, nullptr));
}

// One set of devices and a window, with helpers that make 64 by 64 textures and read them back.
// The shared size and format matter, because CopyResource needs both to match.
struct Devices {
    Devices() {
        Require(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr,
                                  0, D3D11_SDK_VERSION, &d3d11, nullptr, &context));
    }

    ComPtr<ID3D11Texture2D> BlackTexture(D3D11_USAGE usage = D3D11_USAGE_DEFAULT) const {
        const Image black(kSide, kSide);
        const D3D11_SUBRESOURCE_DATA content = {black.pixels.data(), black.Pitch()};
        D3D11_TEXTURE2D_DESC desc = {kSide, kSide, 1, 1, DXGI_FORMAT_B8G8R8A8_UNORM, {1, 0}, usage};
        // A staging texture must have CPU access to be mapped, while a default one may not ask for
        // read access here. Neither gets bind flags, which staging does not permit.
        desc.CPUAccessFlags = usage == D3D11_USAGE_STAGING ? D3D11_CPU_ACCESS_READ : 0;
        ComPtr<ID3D11Texture2D> texture;
        Require(d3d11->CreateTexture2D(&desc, &content, &texture));
        return texture;
    }

    // A default texture or a back buffer cannot be mapped for reading, so it is copied to a
    // staging one first. The rows are then copied one at a time, since the driver's RowPitch may
    // be wider than the image's.
    Image Read(ID3D11Texture2D* texture) const {
        const auto staging = BlackTexture(D3D11_USAGE_STAGING);
        context->CopyResource(staging.Get(), texture);
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        Require(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped));
        Image image(kSide, kSide);
        for (int y = 0; y < kSide; ++y)
            std::memcpy(&image.At(0, y), static_cast<uint8_t*>(mapped.pData) + y * mapped.RowPitch, image.Pitch());
        context->Unmap(staging.Get(), 0);
        return image;
    }

    ComPtr<IDXGISwapChain1> SwapChain() const {
        ComPtr<IDXGIFactory2> factory;
        Require(CreateDXGIFactory1(IID_PPV_ARGS(&factory)));
        // The fields left out are zero, which selects the discard swap effect; that one allows a
        // single buffer, where the flip effects need two or more.
        const DXGI_SWAP_CHAIN_DESC1 desc = {
            kSide, kSide, DXGI_FORMAT_B8G8R8A8_UNORM, FALSE, {1, 0}, DXGI_USAGE_RENDER_TARGET_OUTPUT, 1};
        ComPtr<IDXGISwapChain1> swapChain;
        Require(factory->CreateSwapChainForHwnd(d3d11.Get(), window.get(), &desc, nullptr, nullptr, &swapChain));
        return swapChain;
    }

    UniqueHandleOf<HWND, DestroyWindow> window{
        CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, kSide, kSide, nullptr, nullptr, nullptr, nullptr)};
    RealD3D9 d3d9;
    ComPtr<ID3D11Device> d3d11;
    ComPtr<ID3D11DeviceContext> context;
};

// The devices are made once for the whole suite, as they are slow to set up compared with a test,
// while the outputs and the lock are new for each test. The initialiser of output_ dereferences
// devices_, so SetUpTestSuite has to have run first.
class GpuDecoder : public WithLibrary {
protected:
    static void SetUpTestSuite() { devices_.emplace(); }
    static void TearDownTestSuite() { devices_.reset(); }

    // The decoder gets the renderer lock through a callback into this fixture, so it must be
    // destroyed before the fixture is. Changes to output_ have to be made before this call to
    // count.
    unique_gfx<DXVADecoder> Make(DecoderCandidate candidate, _Codec codec = CodecDefault) {
        return make_unique_gfx<DXVADecoder>([this] { return &rendererLock_; }, candidate, codec, output_);
    }

    unique_gfx<DXVADecoder> Start(DecoderCandidate candidate, _Colorspace source = ColorspaceYuv420,
                                  IDecodeBuffer* buffer = nullptr) {
        auto decoder = Make(candidate);
        EXPECT_TRUE(decoder->Initialize(source, &kPlace, 1, buffer));
        return decoder;
    }

    // The expected surface: the frame's picture at the given corner, with black all around it.
    Image OnBlack(POINT at = {kPlace.left, kPlace.top}) const {
        Image image(kSide, kSide);
        image.Paste(ImageOf(frame_), at.x, at.y);
        return image;
    }

    static inline std::optional<Devices> devices_;
    RecursiveMutex rendererLock_;
    std::string calls_;
    // The two callbacks just write down their order in calls_ and return false, which must not
    // stop a decode.
    DecoderOutput output_ = {.format = {ColorspaceRgb32, DXGI_FORMAT_B8G8R8A8_UNORM, D3DFMT_A8R8G8B8},
                             .d3d9Device = devices_->d3d9.device,
                             .d3d9Surface = devices_->d3d9.RenderTarget(kSide, kSide, 0),
                             .d3d11Texture = devices_->BlackTexture(),
                             .beforeDecode = [this] { return calls_ += "before ", false; },
                             .afterDecode = [this] { return calls_ += "after ", false; }};
    const kelvor::Frame frame_ = NoiseFrame(ColorspaceYuv420, kPlace, 1);
};

TEST_F(GpuDecoder, WritesIntoTheDefaultDirect3D9Surface) {
    const auto decoder = Start(kD3D9);
    IDecodeBuffer* const buffer = Decode(*decoder, frame_);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->GetType(), DecodeBufferD3D9);
    // The width is exactly the picture's 37, without the room that the software decoder adds.
    EXPECT_EQ(FrameInfoOf(*buffer).frame.width, frame_.Width());
    EXPECT_TRUE(SameImage(RealD3D9::Read(output_.d3d9Surface.Get()), OnBlack()));
    // With Direct3D 9, beforeDecode is not called, and there is no swap chain to set, not even a
    // null one.
    EXPECT_EQ(calls_, "after ");
    EXPECT_FALSE(decoder->SetSwapChain(nullptr));
}

TEST_F(GpuDecoder, WritesIntoTheHostsTextureOrTheDefaultOne) {
    const auto hostTexture = devices_->BlackTexture();
    D3D11DecodeBuffer hostBuffer(hostTexture.Get());
    const auto decoder = Start(kD3D11, ColorspaceYuv420, &hostBuffer);
    EXPECT_EQ(Decode(*decoder, frame_), &hostBuffer);
    EXPECT_TRUE(SameImage(devices_->Read(hostTexture.Get()), OnBlack()));
    // The default texture stays black, which shows that the host's buffer replaces it and is not
    // written in addition.
    EXPECT_TRUE(SameImage(devices_->Read(output_.d3d11Texture.Get()), Image(kSide, kSide)));

    // A buffer that is refused changes nothing, and a new one needs no new context.
    SysDecodeBuffer wrongKind;
    EXPECT_FALSE(decoder->Initialize(ColorspaceYuv420, &kPlace, 1, &wrongKind));
    EXPECT_TRUE(log_.Has("tev::gfx::DXVADecoder::Initialize: Invalid decode buffer type"));
    // After the refused Initialize, frames still go to the buffer from before.
    EXPECT_EQ(Decode(*decoder, frame_), &hostBuffer);
    ASSERT_TRUE(decoder->Initialize(ColorspaceYuv420, &kPlace, 1, nullptr));
    EXPECT_TRUE(Decode(*decoder, frame_));
    EXPECT_TRUE(SameImage(devices_->Read(output_.d3d11Texture.Get()), OnBlack()));
    EXPECT_EQ(library_.opens, 1);

    calls_.clear();
    EXPECT_TRUE(Decode(*decoder, frame_));
    // A frame of 2 by 2 does not fit the 37 by 23 context and fails. beforeDecode has run by then,
    // but afterDecode follows only a decoded frame, hence the unpaired "before".
    EXPECT_FALSE(Decode(*decoder, NoiseFrame(ColorspaceYuv420, {0, 0, 2, 2}, 1)));
    EXPECT_EQ(calls_, "before after before ");
}

TEST_F(GpuDecoder, DescribesItselfAndEachFrameToTheLibrary) {
    // The type depends on device, codec and hardware flag, the library's codec on the codec alone.
    // Rows without a name leave it null, and EXPECT_STREQ takes two nulls as equal.
    const struct {
        DecoderCandidate candidate;
        _Codec codec;
        uint32_t type, libraryCodec;
        const char* name;
    } cases[] = {
        {kD3D9, CodecDefault, 3, 1},
        {kD3D9, CodecHwOnly, 4, 2},
        {kD3D9, CodecAv1, 3, 3},
        {kD3D11, CodecDefault, 6, 1},
        {kD3D11, CodecHwOnly, 7, 2},
        {kD3D11, CodecAv1, 8, 3},
        {kD3D11Software, CodecDefault, 9, 1},
        {kD3D11Software, CodecAv1, 9, 3, "libdav1d"},
    };
    output_.fromD3D9Renderer = true;
    for (const auto& [candidate, codec, type, libraryCodec, name] : cases) {
        const auto decoder = Make(candidate, codec);
        ASSERT_TRUE(decoder->Initialize(ColorspaceYuv420, &kPlace, 1.5, nullptr));
        EXPECT_EQ(decoder->GetDecoderType(), DecoderType{type});
        EXPECT_STREQ(opened_.decoderName, name);
        // The structures are compared byte by byte, so a field filled in by mistake also fails.
        // The name's pointer is taken from opened_ because its text was compared above. Both
        // devices are expected for each candidate, although output_ names the Direct3D 11 one just
        // through its texture.
        const KvOpenParams expected = {candidate.hardware,
                                       {},
                                       KvCodec{libraryCodec},
                                       ColorspaceNone,
                                       87,
                                       21,
                                       ColorspaceYuv420,
                                       37,
                                       23,
                                       1.5,
                                       0,
                                       opened_.decoderName,
                                       candidate.deviceType,
                                       0,
                                       output_.d3d9Device.Get(),
                                       devices_->d3d11.Get()};
        EXPECT_EQ(std::memcmp(&opened_, &expected, sizeof(expected)), 0) << type;

        // The scale differs from the 1.5 given to Initialize, so the test can tell which of the
        // two reaches the library with a frame.
        ASSERT_TRUE(decoder->Decode(frame_.Bitstream(), frame_.Size(), 2.5, this, 7, false, nullptr));
        EXPECT_EQ(
            std::tuple(decoded_.scale, decoded_.opaque, decoded_.flag, decoded_.rendererFlag, decoded_.colorConvert),
            std::tuple(2.5f, this, 7, 1, nullptr));
    }
}

TEST_F(GpuDecoder, EachDeviceTakesOnlyItsSourceFormats) {
    const std::pair<DecoderCandidate, std::vector<uint32_t>> cases[] = {
        {kD3D9, {10}}, {kD3D11, {10, 11, 13, 14}}, {kD3D11Software, {10, 11, 12, 13, 14}}};
    for (const auto& [candidate, expected] : cases) {
        std::vector<uint32_t> accepted;
        // The range runs past both ends of the accepted formats, so 8, 9 and 15 have to be refused
        // by all three. Start expects Initialize to succeed even for these; the refusal shows when
        // a frame is decoded.
        for (uint32_t format = 8; format <= 15; ++format) {
            if (Decode(*Start(candidate, _Colorspace{format}), NoiseFrame(_Colorspace{format}, kPlace, 1)))
                accepted.push_back(format);
        }
        EXPECT_EQ(accepted, expected);
    }
}

TEST_F(GpuDecoder, RefusedFramesNeverReachTheLibrary) {
    const auto decoder = Start(kD3D11);
    EXPECT_FALSE(decoder->Decode(nullptr, 1, 1, this, 0, true, nullptr));
    EXPECT_FALSE(decoder->Decode(frame_.Bitstream(), 0, 1, this, 0, true, nullptr));
    EXPECT_FALSE(decoder->Decode(frame_.Bitstream(), frame_.Size(), 1, nullptr, 0, true, nullptr));
    const RECT inverted = {48, 6, 11, 29};
    // An inverted place passes Initialize and is refused with the frame, as in the software
    // decoder.
    ASSERT_TRUE(decoder->Initialize(ColorspaceYuv420, &inverted, 1, nullptr));
    EXPECT_FALSE(Decode(*decoder, frame_));
    // A valid place again, so that the failure after Terminate can be blamed on Terminate, and so
    // that the log line names this rectangle.
    ASSERT_TRUE(decoder->Initialize(ColorspaceYuv420, &kPlace, 1, nullptr));
    EXPECT_TRUE(decoder->Terminate());
    EXPECT_FALSE(Decode(*decoder, frame_));
    EXPECT_EQ(decoded_.buffer, nullptr);
    EXPECT_EQ(log_.Count("tev::gfx::DXVADecoder::Terminate :: purged context  [11, 6, 48, 29]"), 1u);
}

TEST_F(GpuDecoder, SaysWhyItDoesNotStart) {
    const auto refused = [&](unique_gfx<DXVADecoder> decoder, const std::string& why) {
        // Cleared each time, so that a message from an earlier refusal cannot satisfy this one.
        log_.Clear();
        EXPECT_FALSE(decoder->Initialize(ColorspaceYuv420, &kPlace, 1, nullptr));
        EXPECT_TRUE(log_.Has("tev::gfx::DXVADecoder::Initialize: " + why));
    };
    refused(Make(kD3D11, _Codec{8}), "Invalid decoder type");
    // output_ loses its parts step by step, and each decoder is made after the loss it is meant to
    // report. None of them gets as far as opening a context.
    output_.d3d9Device.Reset();
    refused(Make(kD3D9), "Invalid d3d device");
    output_.d3d11Texture.Reset();
    refused(Make(kD3D11), "Invalid param: decode buffer is not provided");
    EXPECT_EQ(library_.opens, 0);
}

TEST_F(GpuDecoder, InBypassWritesIntoTheBackBufferUntilItIsDetached) {
    const auto swapChain = devices_->SwapChain();
    const auto decoder = Start(kD3D11);
    ASSERT_TRUE(decoder->SetSwapChain(swapChain.Get()));
    // The back buffer's origin lies at (8, -4) of the frame's coordinates, so the picture's corner
    // (11, 6) lands at 11 - 8 = 3 and 6 + 4 = 10.
    decoder->SetTargetRect(RectAt(8, -4, kSide, kSide));
    IDecodeBuffer* const buffer = Decode(*decoder, frame_);
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(SameImage(devices_->Read(static_cast<ID3D11Texture2D*>(buffer->GetResource())), OnBlack({3, 10})));
    EXPECT_TRUE(SameImage(devices_->Read(output_.d3d11Texture.Get()), Image(kSide, kSide)));

    ASSERT_TRUE(decoder->SetSwapChain(nullptr));
    // Leaving the swap chain sends the library one last call with detach set and all else zero, so
    // that it can let go of the back buffer.
    const KvDecodeParams detach = {.detach = 1};
    EXPECT_EQ(std::memcmp(&decoded_, &detach, sizeof(detach)), 0);
    EXPECT_EQ(library_.detaches, 1);
    EXPECT_EQ(buffer->GetResource(), output_.d3d11Texture.Get());
    // ResizeBuffers fails as long as anyone holds a reference to a back buffer, so success shows
    // that decoder, buffer and library have all released theirs.
    EXPECT_EQ(swapChain->ResizeBuffers(0, 32, 32, DXGI_FORMAT_UNKNOWN, 0), S_OK) << "the back buffer is still held";
    EXPECT_TRUE(Decode(*decoder, frame_));
    EXPECT_TRUE(SameImage(devices_->Read(output_.d3d11Texture.Get()), OnBlack()));
}

// Whether bypass ends by the present device or with the decoder, the host's buffer names its own texture again.
TEST_F(GpuDecoder, GivesTheHostsBufferItsTextureBackAfterBypass) {
    const auto swapChain = devices_->SwapChain();
    D3D9DecodeBuffer surfaceBuffer(output_.d3d9Surface.Get());
    // A Direct3D 11 decoder may be given a Direct3D 9 surface, but then it cannot go into bypass.
    EXPECT_FALSE(Start(kD3D11, ColorspaceYuv420, &surfaceBuffer)->SetSwapChain(swapChain.Get()));

    const auto hostTexture = devices_->BlackTexture();
    D3D11DecodeBuffer textureBuffer(hostTexture.Get());
    auto decoder = Start(kD3D11, ColorspaceYuv420, &textureBuffer);
    ASSERT_TRUE(decoder->SetSwapChain(swapChain.Get()));
    // Two frames, because the second finds the buffer already pointed at the back buffer and must
    // not remember that as the host's texture.
    ASSERT_TRUE(Decode(*decoder, frame_) && Decode(*decoder, frame_));
    ASSERT_TRUE(decoder->SetSwapChain(nullptr));
    EXPECT_EQ(textureBuffer.GetResource(), hostTexture.Get());
    EXPECT_TRUE(SameImage(devices_->Read(hostTexture.Get()), Image(kSide, kSide)));
    EXPECT_EQ(Decode(*decoder, frame_), &textureBuffer);
    EXPECT_TRUE(SameImage(devices_->Read(hostTexture.Get()), OnBlack()));
    EXPECT_TRUE(SameImage(devices_->Read(output_.d3d11Texture.Get()), Image(kSide, kSide)));

    // Bypass is entered once more and ended this time by destroying the decoder. textureBuffer was
    // declared earlier, so it is still there to be restored.
    ASSERT_TRUE(decoder->SetSwapChain(swapChain.Get()) && Decode(*decoder, frame_));
    decoder.reset();
    EXPECT_EQ(textureBuffer.GetResource(), hostTexture.Get());
}

// The mutex is recursive, so a try from the thread that owns it would succeed and say nothing.
// Another thread has to ask, and join makes its answer complete before it is read. If the try
// succeeds, the temporary lock is released at once.
bool IsHeld(RecursiveMutex& lock) {
    bool held = false;
    std::thread([&] { held = !std::unique_lock(lock, std::try_to_lock); }).join();
    return held;
}

// A present device acts only under the renderer lock, so this is what keeps it from taking the swap chain away.
TEST_F(GpuDecoder, HoldsTheRendererLockThroughAFrameAndWhileLeavingItsPresentDevice) {
    struct Owner : LvbBypassOwner {
        // The lock is tested during the call itself, since afterwards it would be too late to
        // tell.
        void RemoveLVBBypassDecoder(Decoder* decoder) override { removed.emplace_back(decoder, IsHeld(*lock)); }

        RecursiveMutex* lock;
        std::vector<std::pair<Decoder*, bool>> removed;
    } owner;
    owner.lock = &rendererLock_;
    // The library refuses the frame unless the lock is held, so a decoded frame is the proof.
    library_.onDecode = [&](const KvDecodeParams&) { return IsHeld(rendererLock_); };

    auto decoder = Start(kD3D11);
    decoder->SetPresentDevice(&owner);
    EXPECT_TRUE(Decode(*decoder, frame_));
    EXPECT_FALSE(IsHeld(rendererLock_));
    // Taken while the decoder still exists; later the address is only compared. Terminate and the
    // destructor both end the decoder's use of the device, but the owner may be told just once.
    const std::vector<std::pair<Decoder*, bool>> once = {{decoder.get(), true}};
    decoder->Terminate();
    decoder.reset();
    EXPECT_EQ(owner.removed, once);
}

TEST_F(GpuDecoder, SwapChainsComeAndGoWhileAnotherThreadDecodes) {
    const auto decoder = Start(kD3D11);
    // The pause keeps the decoding thread inside the library for a while, so that the swap chain
    // changes fall in the middle of frames. This hook also leaves decoded_ alone, which the main
    // thread could otherwise race with.
    library_.onDecode = [](const KvDecodeParams&) { return Sleep(1), true; };
    std::atomic<int> refused = 0;
    {
        // The inner block ends this thread: the jthread's destructor asks it to stop and joins it,
        // so refused is final when it is read and the decoder is no longer in use.
        const std::jthread decoding([&](const std::stop_token& stop) {
            for (; !stop.stop_requested(); Sleep(1))
                refused += !Decode(*decoder, frame_);
        });
        for (int round = 0; round < 10; ++round) {
            std::unique_lock lock(rendererLock_);
            ComPtr<IDXGISwapChain1> swapChain = devices_->SwapChain();
            decoder->SetSwapChain(swapChain.Get());
            // Read under the lock, before a frame can reach the new swap chain, so the count must
            // grow once the lock is free. Waiting with the lock held would keep the decoding
            // thread out.
            const int before = library_.swapChainFrames;
            lock.unlock();
            EXPECT_TRUE(Eventually([&] { return testing::AssertionResult(library_.swapChainFrames > before); }));
            lock.lock();
            decoder->SetSwapChain(nullptr);
            // Reset returns the references that remain, so zero means that neither decoder nor
            // library still holds the swap chain.
            EXPECT_EQ(swapChain.Reset(), 0u);
        }
    }
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(library_.overlappingCalls, 0);
}

TEST_F(GpuDecoder, TheVideoProcessorComesAndGoesWithTheBinding) {
    IDirect3DDevice9* const device = output_.d3d9Device.Get();
    // The processor is a temporary and is destroyed at the end of the statement, so the library's
    // count must be back at zero on the next line.
    EXPECT_TRUE(CreateVideoProcessor(device, 8, 8)->Init(device, 4, 4, 8, 8, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8));
    EXPECT_EQ(library_.processors, 0);
    // Without the binding, no processor can be made and KelvorGetInterface fails with an error.
    // The fixture's destructor calls KelvorDllUninit again, so a repeated call has to be
    // tolerated.
    KelvorDllUninit();
    EXPECT_FALSE(CreateVideoProcessor(device, 8, 8));
    EXPECT_EQ(KelvorGetInterface(nullptr, nullptr, nullptr), E_FAIL);
}

}  // namespace
}  // namespace tev::gfx

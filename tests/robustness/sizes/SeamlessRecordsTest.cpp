// Seamless records larger than any back buffer of the present device, on Wine's own libraries (no stand-ins), which
// take a size that no texture can have with success. The record's session rectangle is the size of its window's swap
// chain, so such a record gets no target, and a target whose record grows so large no resize, until the rectangle fits
// again. A record of exactly the largest size is shown. The GDI present device draws into the windows themselves and
// keeps a limit of its own.
#include <algorithm>
#include <functional>
#include <string>

#include "present/targets/D3D11SeamlessRenderTarget.h"
#include "present/targets/D3D9SeamlessRenderTarget.h"
#include "present/targets/DxgiSwapChain.h"
#include "sample/Screen.h"
#include "tests/robustness/sizes/SizedKinds.h"
#include "tests/robustness/sizes/WineSizes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RealD3D9.h"
#include "tests/support/TestPlatform.h"

namespace test {
namespace {

constexpr uint32_t kRowHeight = 60;

RECT RecordOfSize(PixelSize size) {
    return tev::gfx::RectFromSize(size.width, size.height);
}

// Sides just above the largest, far above it, and beyond the range of a signed side.
std::vector<PixelSize> LargerThan(PixelSize largest) {
    return {{largest.width + 1, kRowHeight}, {40000, kRowHeight}, {247, INT32_MAX}, {kRowHeight, largest.height + 1}};
}

// An application window and its record, of the size given, for a target made at the class.
struct SeamlessWindow {
    explicit SeamlessWindow(PixelSize size) { info.sessionRect = RecordOfSize(size); }
    tev::gfx::SeamlessTargetDesc Desc() const {
        return {.hostId = info.hostId, .window = local.hwnd, .sessionRect = info.sessionRect, .info = &info};
    }

    tev::gfx::UniqueHandleOf<HWND, DestroyWindow> window{
        CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr)};
    VornLocalWindow local = {nullptr, window.get()};
    VornWindowInfo info = {.local = &local, .hostId = 7};
};

// The target's own line for a record that it could not have a swap chain of.
std::string CreationFailure(PixelSize size) {
    return "Render target creation failed for HostId = 7, width = " + std::to_string(size.width) +
           ", height = " + std::to_string(size.height);
}

// A Direct3D 11 device, Wine's or that of the stand-ins where they are in place, and a source for the targets made on
// it at the class.
struct Direct3D11Source {
    Direct3D11Source() {
        Require(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device,
                                  nullptr, nullptr));
        const D3D11_TEXTURE2D_DESC desc = {.Width = 64,
                                           .Height = 48,
                                           .MipLevels = 1,
                                           .ArraySize = 1,
                                           .Format = DXGI_FORMAT_B8G8R8A8_UNORM,
                                           .SampleDesc = {1, 0},
                                           .BindFlags = D3D11_BIND_SHADER_RESOURCE};
        Require(device->CreateTexture2D(&desc, nullptr, &texture));
    }

    std::unique_ptr<tev::gfx::SeamlessRenderTarget> Target(tev::gfx::D3D11SeamlessRenderTarget::Options options) const {
        return std::make_unique<tev::gfx::D3D11SeamlessRenderTarget>(
            tev::gfx::DescribeSwapChain(nullptr, 64, 48, DXGI_FORMAT_B8G8R8A8_UNORM), device.Get(),
            tev::gfx::SourceTexture{texture}, std::move(options));
    }

    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11Texture2D> texture;
};

// At the classes, which no host reaches with such sizes since the present device refuses them first: each swap chain
// that a target makes or resizes is checked where Direct3D 9 or DXGI is asked for it, whatever the road.
class SwapChainsAtTheClass : public testing::Test {
protected:
    using MakeTarget = std::function<std::unique_ptr<tev::gfx::SeamlessRenderTarget>()>;

    std::unique_ptr<tev::gfx::SeamlessRenderTarget> MakeD3D9Target() const {
        return std::make_unique<tev::gfx::D3D9SeamlessRenderTarget>(kTargetParameters, direct3D9.device.Get(),
                                                                    direct3D9.RenderTarget(64, 48, 0).Get(), 0);
    }

    std::unique_ptr<tev::gfx::SeamlessRenderTarget> MakeD3D11Target() const { return direct3D11.Target({}); }

    // Each size larger than `largest` reaches no swap chain of the platform, made or resized, and the target keeps its
    // own line for a swap chain that it could not have.
    void ExpectRefused(const MakeTarget& make, PixelSize largest) {
        for (const PixelSize size : LargerThan(largest)) {
            SCOPED_TRACE(testing::Message() << "a record of " << size);
            const std::string line = CreationFailure(size);
            SeamlessWindow made(size);
            log.Clear();
            EXPECT_FALSE(make()->Init(made.Desc()));
            EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{});
            EXPECT_TRUE(log.Has("invalid width or height"));
            EXPECT_TRUE(log.Has(line));

            SeamlessWindow resized({64, 48});
            const std::unique_ptr<tev::gfx::SeamlessRenderTarget> target = make();
            ASSERT_TRUE(target->Init(resized.Desc()));
            EXPECT_EQ(SwapChainSizes::Taken(), (std::vector<PixelSize>{{64, 48}}));
            resized.info.sessionRect = RecordOfSize(size);
            log.Clear();
            EXPECT_FALSE(target->Resize());
            EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{});
            EXPECT_TRUE(log.Has("invalid width or height"));
            EXPECT_TRUE(log.Has(line));
        }
    }

    const SwapChainSizes sizes;
    LogCapture log;
    const RealD3D9 direct3D9;
    const Direct3D11Source direct3D11;
};

TEST_F(SwapChainsAtTheClass, NeitherSeamlessTargetAsksForBuffersLargerThanAnyTexture) {
    ExpectRefused([&] { return MakeD3D9Target(); }, sizes.Direct3D9Largest());
    ExpectRefused([&] { return MakeD3D11Target(); }, LargestBackBuffer(sizes, Presenter::Direct3D11));
}

// Wine has no composition swap chains, so the stand-ins make them, of Wine's own textures. A record larger than any
// texture is made no composition swap chain, and a target is resized to no such record; one of the largest size is.
TEST(CompositionSwapChainsAtTheClass, HaveNoBuffersLargerThanAnyTexture) {
    const TestPlatform platform;
    const SwapChainSizes sizes;
    LogCapture log;
    const Direct3D11Source direct3D11;
    const auto make = [&] { return direct3D11.Target({.composition = true}); };
    // The composition swap chains that the stand-ins were asked for since the last call; they refuse some sizes of
    // their own accord, so the calls are counted.
    uint64_t counted = 0;
    const auto asked = [&] {
        const uint64_t total = platform.CallCount("CreateSwapChainForComposition");
        return total - std::exchange(counted, total);
    };
    // The composition swap chains that the stand-ins hold, by size.
    const auto held = [&] {
        std::vector<PixelSize> held;
        for (const standins::SwapChainInfo& swapChain : platform.SwapChains()) {
            EXPECT_TRUE(swapChain.composition);
            held.push_back({swapChain.width, swapChain.height});
        }
        return held;
    };
    const PixelSize largest = LargestBackBuffer(sizes, Presenter::Direct3D11);
    for (const PixelSize size : LargerThan(largest)) {
        SCOPED_TRACE(testing::Message() << "a record of " << size);
        log.Clear();
        SeamlessWindow refused(size);
        EXPECT_FALSE(make()->Init(refused.Desc()));
        EXPECT_EQ(asked(), 0u);

        SeamlessWindow resized({64, 48});
        const std::unique_ptr<tev::gfx::SeamlessRenderTarget> target = make();
        ASSERT_TRUE(target->Init(resized.Desc()));
        EXPECT_EQ(asked(), 1u);
        EXPECT_EQ(held(), (std::vector<PixelSize>{{64, 48}}));
        resized.info.sessionRect = RecordOfSize(size);
        EXPECT_FALSE(target->Resize());
        EXPECT_EQ(asked(), 0u);
        EXPECT_EQ(log.Count("IDXGIFactory2::CreateSwapChainForComposition Failed. hResult = 0X80070057"), 2);
        EXPECT_EQ(log.Count(CreationFailure(size)), 2);
    }
    SeamlessWindow widest({largest.width, kRowHeight});
    const std::unique_ptr<tev::gfx::SeamlessRenderTarget> target = make();
    EXPECT_TRUE(target->Init(widest.Desc()));
    EXPECT_EQ(asked(), 1u);
    EXPECT_EQ(held(), (std::vector<PixelSize>{{largest.width, kRowHeight}}));
}

// Through the loaded DLL, with the host's seamless list.

constexpr PixelSize kSeamlessSession = {200, 150};
// The window whose record changes size has its record at the session's origin, and its top left corner on the screen
// here. While its record is too large, its place on the screen is small.
constexpr POINT kCorner = {300, 700};
constexpr RECT kSmallPlace = RectAt(kCorner.x, kCorner.y, 300, kRowHeight);
// Another window, which fits all along.
constexpr RECT kOtherWindowRecord = RectAt(120, 80, 80, 70);
constexpr RECT kOtherWindowPlace = RectAt(1500, 200, 80, 70);

// On the screen at the size of its record, so that the platform stretches nothing.
RECT PlaceOfSize(PixelSize size) {
    return tev::gfx::RectFromPositionSize(kCorner.x, kCorner.y, size.width, size.height);
}

class SeamlessBeyondBackBuffers : public OnPlainWineOf<SizedKind> {
protected:
    void SetUp() override {
        session.emplace(Options([](SessionOptions& options) {
            options.width = kSeamlessSession.width;
            options.height = kSeamlessSession.height;
        }));
        ASSERT_TRUE(Frame());
        session->SetSeamless(true);
        otherWindow_ = session->host.seamless.Open(kOtherWindowRecord, kOtherWindowPlace);
        ASSERT_TRUE(FramesShowTheOtherWindow());
    }

    // A new picture all over the session, presented, and read back as drawn.
    testing::AssertionResult Frame() {
        picture = Noise(kSeamlessSession.width, kSeamlessSession.height, ++seed_);
        if (testing::AssertionResult presented = Present(); !presented)
            return presented;
        // A second read, since Direct3D 9 on Wine may give the picture of one step before.
        return Eventually([&] { return SameImage(ReadBack(session->Primary()), picture); }) << " (read back)";
    }

    // The picture drawn again all over the session, and presented.
    testing::AssertionResult Present() {
        if (!DrawImage(session->Primary(), picture, 0, 0))
            return testing::AssertionFailure() << "the picture is not drawn";
        if (const RenderResult result = session->EndFrame(); result != RenderResult::Done)
            return testing::AssertionFailure() << result;
        ++presents_;
        return testing::AssertionSuccess();
    }

    // Two frames, so that what a refusal leaves lasts; the window that fits is handed each, and shows the last.
    testing::AssertionResult FramesShowTheOtherWindow() {
        for (int frame = 0; frame < 2; ++frame) {
            SwapChainSizes::Presented();
            if (testing::AssertionResult result = Frame(); !result)
                return result << " in frame " << frame;
            if (!PresentedTo(otherWindow_))
                return testing::AssertionFailure() << "the window that fits is not presented in frame " << frame;
        }
        return ShowsWhilePresenting(kOtherWindowRecord, {kOtherWindowPlace.left, kOtherWindowPlace.top});
    }

    // Whether a swap chain of the window was presented since the last call, where the present device has swap chains.
    bool PresentedTo(HWND window) const {
        const std::vector<HWND> presented = SwapChainSizes::Presented();
        return GetParam().presenter == Presenter::Gdi || std::ranges::find(presented, window) != presented.end();
    }

    // A window at the session's origin whose place on the screen is as large as its record.
    testing::AssertionResult Shows(PixelSize size) {
        return ShowsWhilePresenting(tev::gfx::Intersection(RecordOfSize(size), picture.Bounds()), kCorner);
    }

    // The screen comes to show the picture's `record` at `at`. After a swap chain of its device was released, as when
    // seamless mode begins, Wine now and then leaves a window's presents off the screen until a later present
    // repaints it, though the DLL handed it the right picture: so the picture is presented again while the check waits.
    testing::AssertionResult ShowsWhilePresenting(const RECT& record, POINT at) {
        const RECT area = RectAt(at.x, at.y, tev::gfx::Width(record), tev::gfx::Height(record));
        return Eventually([&] {
                   if (testing::AssertionResult presented = Present(); !presented)
                       return presented;
                   return SameImage(sample::CaptureScreen(area), picture.Crop(record));
               })
               << " (the screen at " << area << ')';
    }

    // The present device's own line for a window that gets no target or no new size.
    std::string Refusal(PixelSize size) const {
        return GetParam().refusals.seamless + ", width = " + std::to_string(size.width) +
               ", height = " + std::to_string(size.height);
    }

    // No line of a size refused by any check on the way, since `log` was last cleared.
    testing::AssertionResult NothingRefused() const {
        for (const char* line : {"CreateSeamlessRenderTarget :: failed", "invalid width or height"}) {
            if (log.Count(line) != 0)
                return testing::AssertionFailure() << "logged \"" << line << "\" in " << log.Text();
        }
        return testing::AssertionSuccess();
    }

    // Each of these two forgets what the swap chains and the log have seen so far.
    HWND OpenRecord(PixelSize size, const RECT& place) {
        const HWND window = session->host.seamless.Open(RecordOfSize(size), place);
        Forget();
        return window;
    }

    void MoveRecord(HWND window, PixelSize size, const RECT& place) {
        session->host.seamless.Move(window, RecordOfSize(size), place);
        Forget();
    }

    // Frame after frame the record gets no swap chain, new or resized, and the device says so with its own line.
    void ExpectRefused(HWND window, PixelSize size) {
        MoveRecord(window, size, kSmallPlace);
        ASSERT_TRUE(FramesShowTheOtherWindow());
        EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{});
        EXPECT_EQ(log.Count(Refusal(size)), presents_) << log.Text();
        EXPECT_FALSE(log.Has("Render target created"));
    }

    // Once the record is exactly as wide as the largest back buffer, its window has a swap chain of that size and
    // shows it.
    void ExpectShownAtTheLargest(HWND window, PixelSize largest) {
        const PixelSize widest = {largest.width, kRowHeight};
        MoveRecord(window, widest, PlaceOfSize(widest));
        ASSERT_TRUE(FramesShowTheOtherWindow());
        EXPECT_TRUE(Shows(widest));
        EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{widest});
        EXPECT_TRUE(NothingRefused());
    }

    SwapChainSizes sizes_;
    LogCapture log;
    std::optional<Session> session;
    Image picture;

private:
    void Forget() {
        SwapChainSizes::Taken();
        log.Clear();
        presents_ = 0;
    }

    uint32_t seed_ = 0;
    HWND otherWindow_ = nullptr;
    // Since the log was last cleared.
    size_t presents_ = 0;
};

INSTANTIATE_TEST_SUITE_P(, SeamlessBeyondBackBuffers, testing::ValuesIn(KindsWithSwapChains(kSizedKinds)),
                         testing::PrintToStringParamName());

TEST_P(SeamlessBeyondBackBuffers, ARecordLargerThanAnyBackBufferGetsNoTargetUntilItFits) {
    const PixelSize largest = LargestBackBuffer(sizes_, GetParam().presenter);
    const std::vector<PixelSize> tooLarge = LargerThan(largest);
    const HWND window = OpenRecord(tooLarge.front(), kSmallPlace);
    for (const PixelSize size : tooLarge) {
        SCOPED_TRACE(testing::Message() << "a record of " << size);
        ExpectRefused(window, size);
    }
    ExpectShownAtTheLargest(window, largest);
}

TEST_P(SeamlessBeyondBackBuffers, ATargetIsNotResizedBeyondAnyBackBufferUntilItFitsAgain) {
    const PixelSize largest = LargestBackBuffer(sizes_, GetParam().presenter);
    constexpr PixelSize kFirst = {120, kRowHeight};
    const HWND window = OpenRecord(kFirst, PlaceOfSize(kFirst));
    ASSERT_TRUE(FramesShowTheOtherWindow());
    ASSERT_TRUE(Shows(kFirst));
    for (const PixelSize size : LargerThan(largest)) {
        SCOPED_TRACE(testing::Message() << "a record of " << size);
        ExpectRefused(window, size);
    }
    ExpectShownAtTheLargest(window, largest);
}

// The GDI present device's targets have no back buffers: a record that none could have is shown all the same.
using GdiSeamlessBeyondBackBuffers = SeamlessBeyondBackBuffers;

INSTANTIATE_TEST_SUITE_P(, GdiSeamlessBeyondBackBuffers, testing::Values(kGdi), testing::PrintToStringParamName());

TEST_P(GdiSeamlessBeyondBackBuffers, ARecordLargerThanAnyBackBufferIsShown) {
    ASSERT_EQ(GetParam().presenter, Presenter::Gdi);
    const PixelSize largest = LargestBackBuffer(sizes_, Presenter::Direct3D11);
    const PixelSize direct3D9 = LargestBackBuffer(sizes_, Presenter::Direct3D9);
    const PixelSize wider = {std::max(largest.width, direct3D9.width) + 1, kRowHeight};
    const HWND window = OpenRecord(wider, PlaceOfSize(wider));
    ASSERT_TRUE(FramesShowTheOtherWindow());
    EXPECT_TRUE(Shows(wider));
    EXPECT_TRUE(
        log.Has("Render target created for HostId = " + std::to_string(session->host.seamless.Find(window)->hostId) +
                ", width = " + std::to_string(wider.width)));
    EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{});
    EXPECT_TRUE(NothingRefused());
}

// The Direct3D 9 present device shows a window whose own surface is one of the GDI renderer's by GDI, with no back
// buffers: a record that none could have is shown all the same.
using OwnGdiSurfaceBeyondBackBuffers = SeamlessBeyondBackBuffers;

INSTANTIATE_TEST_SUITE_P(, OwnGdiSurfaceBeyondBackBuffers, testing::Values(kGdiOnD3D9),
                         testing::PrintToStringParamName());

TEST_P(OwnGdiSurfaceBeyondBackBuffers, ARecordLargerThanAnyBackBufferIsShown) {
    const PixelSize wider = {LargestBackBuffer(sizes_, Presenter::Direct3D9).width + 1, kRowHeight};
    const HWND window = OpenRecord(wider, PlaceOfSize(wider));
    tev::gfx::GfxSurface& surface = session->CreateSurface(1, wider.width, wider.height);
    surface.SetTargetHandle(false, window);
    const Image own = Noise(static_cast<int>(wider.width), static_cast<int>(wider.height), 7);
    ASSERT_TRUE(DrawImage(surface, own, 0, 0));
    ASSERT_TRUE(FramesShowTheOtherWindow());
    EXPECT_TRUE(Eventually([&] { return ScreenShows(own.Crop(RectAt(0, 0, 200, kRowHeight)), kCorner); }));
    EXPECT_TRUE(
        log.Has("Render target created for HostId = " + std::to_string(session->host.seamless.Find(window)->hostId) +
                ", width = " + std::to_string(wider.width)));
    EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{});
    EXPECT_TRUE(NothingRefused());
    session->DestroySurface(surface);
}

// With composition on, the Direct3D 11 present device shows a window's own surface through a child window of the
// application's that covers it, made on the window thread. The application's window may be larger than any window can
// be: then it has no child, and its own window gets the swap chain. One of the largest side has a child of its size.
class SeamlessChildWindows : public SeamlessBeyondBackBuffers {
protected:
    SeamlessChildWindows() { registry_.SetUser(L"UseDirectComposition", 1); }

private:
    Registry registry_;
};

INSTANTIATE_TEST_SUITE_P(, SeamlessChildWindows, testing::Values(kD3D11), testing::PrintToStringParamName());

TEST_P(SeamlessChildWindows, AreNoLargerThanAnyWindowCanBe) {
    constexpr PixelSize kRecord = {120, kRowHeight};
    const uint32_t side = LargestWindow().width;
    for (uint32_t id = 1; const uint32_t width : {side, SideBeyondAnyWindow()}) {
        SCOPED_TRACE(testing::Message() << "an application window of " << width << " x " << kRowHeight);
        const HWND window =
            OpenRecord(kRecord, tev::gfx::RectFromPositionSize(kCorner.x, kCorner.y, width, kRowHeight));
        tev::gfx::GfxSurface& surface = session->CreateSurface(id++, kRecord.width, kRecord.height);
        surface.SetTargetHandle(false, window);
        ASSERT_TRUE(DrawImage(surface, Noise(kRecord.width, kRecord.height, 3), 0, 0));
        ASSERT_TRUE(FramesShowTheOtherWindow());
        const HWND child = GetWindow(window, GW_CHILD);
        RECT place = {};
        if (width == side) {
            ASSERT_TRUE(GetWindowRect(child, &place));
            EXPECT_EQ(tev::gfx::SizeOf(place), (PixelSize{width, kRowHeight}));
        } else {
            EXPECT_EQ(child, nullptr);
            EXPECT_TRUE(log.Has("tev::gfx::Windows::CreateSeamlessWindow :: invalid width or height. width: " +
                                std::to_string(width) + ", height: " + std::to_string(kRowHeight)));
        }
        EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{kRecord});
        // A change of the surface is presented to the window that holds its swap chain.
        ASSERT_TRUE(DrawImage(surface, Noise(kRecord.width, kRecord.height, 4), 0, 0));
        SwapChainSizes::Presented();
        ASSERT_TRUE(Present());
        EXPECT_TRUE(PresentedTo(child ? child : window));
        session->DestroySurface(surface);
        session->host.seamless.Close(window);
    }
}

}  // namespace
}  // namespace test

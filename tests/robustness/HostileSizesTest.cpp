// View and main window sizes that no window or back buffer of a renderer can have, sent as a host may send them, on
// Wine's own libraries (no stand-ins): Wine takes such sizes with success and then cannot make the textures, so only
// there does handing them on show. Each is refused where it enters: the render window and the swap chains keep their
// sizes, and what the host draws afterwards reads back right.
#include <algorithm>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>

#include "core/IWindows.h"
#include "core/host/VornMode.h"
#include "present/targets/D3D11SeamlessRenderTarget.h"
#include "present/targets/D3D9SeamlessRenderTarget.h"
#include "present/targets/D3D9WindowRenderTarget.h"
#include "present/targets/DxgiSwapChain.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PlainWine.h"
#include "tests/support/RealD3D9.h"
#include "tests/support/WineSwapChains.h"

namespace test {
namespace {

using tev::gfx::PixelSize;

std::string Listed(const std::vector<PixelSize>& sizes) {
    std::ostringstream out;
    out << "swap chains of";
    for (const PixelSize& size : sizes)
        out << ' ' << size;
    return out.str();
}

// Every size that the process asks of Wine's swap chains.
class SwapChainSizes : public WineSwapChains {
public:
    SwapChainSizes() {
        Listen([](Call call, PixelSize size, HWND) {
            if (call == Call::Present)
                return;
            const std::lock_guard lock(mutex_);
            taken_.push_back(size);
        });
    }

    // Since the last call.
    static std::vector<PixelSize> Taken() {
        const std::lock_guard lock(mutex_);
        return std::exchange(taken_, {});
    }

private:
    static inline std::mutex mutex_;
    static inline std::vector<PixelSize> taken_;
};

// Each mode starts at the session's size, which resizes no render window: plain Wine, with its command thread off, can
// hang when the host's thread resizes one of the Direct3D 9 renderer's.
constexpr PixelSize kWorking = {320, 240};
constexpr SIZE kWorkingWindow = {kWorking.width, kWorking.height};

// A way in which a host gives a size: `enter` sets the mode up at a working size, `send` gives the size.
struct Way {
    const char* name;
    void (*enter)(Session& session);
    void (*send)(Session& session, PixelSize size);
};

void SendGraphParams(Session& session, GfxGraphParams params) {
    session.library.GfxSetGraphParam(&session.Renderer(), &params);
}

const Way kWays[] = {
    {"the main window's size while scaling", [](Session& session) { session.Scale(kWorkingWindow); },
     [](Session& session, PixelSize size) {
         SendGraphParams(session, {.flags = GfxGraphParams::kApplyMainWindowSize,
                                   .mainWindowWidth = size.width,
                                   .mainWindowHeight = size.height,
                                   .scaling = 1});
     }},
    {"the view's size while scrolling", [](Session& session) { session.Scroll(kWorkingWindow, {}); },
     [](Session& session, PixelSize size) {
         SendGraphParams(session, {.flags = GfxGraphParams::kApplyViewSize,
                                   .viewWidth = size.width,
                                   .viewHeight = size.height,
                                   .scrolling = 1});
     }},
    {"the main window's size in neither mode", [](Session& session) { session.ShowUnscaled(); },
     [](Session& session, PixelSize size) {
         SendGraphParams(session, {.flags = GfxGraphParams::kApplyMainWindowSize,
                                   .mainWindowWidth = size.width,
                                   .mainWindowHeight = size.height});
     }},
    {"the host's answer when scaling begins", [](Session& session) { session.ShowUnscaled(); },
     [](Session& session, PixelSize size) {
         session.host.answers.windowSize = {static_cast<LONG>(size.width), static_cast<LONG>(size.height)};
         SendGraphParams(session, {.scaling = 1});
     }},
};

class HostileSizes : public OnPlainWine {
protected:
    void SetUp() override {
        session.emplace(GetParam().options);
        picture = Noise(320, 240, 1);
        Draw(picture, 0, 0);
    }

    PixelSize Largest() const {
        constexpr uint32_t kDirect3D11 = D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION;
        switch (GetParam().presenter) {
            case Presenter::Direct3D9:
                return sizes_.Direct3D9Largest();
            case Presenter::Direct3D11:
                return {kDirect3D11, kDirect3D11};
            default:
                return {tev::gfx::kLargestWindowSide, tev::gfx::kLargestWindowSide};
        }
    }

    bool CanHave(PixelSize size) const {
        const PixelSize largest = Largest();
        return size.width != 0 && size.height != 0 && size.width <= largest.width && size.height <= largest.height;
    }

    RECT RenderWindowRect() const {
        RECT rect = {};
        EXPECT_TRUE(GetWindowRect(GetWindow(session->host.MainWindow(), GW_CHILD), &rect));
        return rect;
    }

    void Draw(const Image& image, int x, int y) {
        picture.Paste(image, x, y);
        EXPECT_TRUE(DrawImage(session->Primary(), image, x, y));
        EXPECT_EQ(session->EndFrame(), RenderResult::Done);
    }

    // A few frames, each of which reads back as drawn.
    testing::AssertionResult LaterFramesReadBack() {
        for (int frame = 0; frame < 3; ++frame) {
            Draw(Noise(70, 50, ++seed_), 37 * frame, 29 * frame);
            if (testing::AssertionResult result = SameImage(ReadBack(session->Primary()), picture); !result)
                return result << " in frame " << frame;
        }
        return testing::AssertionSuccess();
    }

    SwapChainSizes sizes_;
    std::optional<Session> session;
    Image picture;

private:
    uint32_t seed_ = 1;
};

INSTANTIATE_TEST_SUITE_P(, HostileSizes, testing::ValuesIn(kPlainWineKinds), testing::PrintToStringParamName());

// Each renderer refuses by what its present device shows through: only the windows of the GDI present device take the
// sides above the largest texture.
TEST_P(HostileSizes, ASizeThatNoWindowOrBackBufferCanHaveIsRefusedWhereItEnters) {
    constexpr uint32_t kNegative = 4294966963;  // -333 once narrowed to int32_t
    constexpr uint32_t kAboveDirect3D11 = D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION + 1;
    const PixelSize sizes[] = {{UINT32_MAX, 150},
                               {200, UINT32_MAX},
                               {kNegative, kNegative},
                               {INT32_MAX, 150},
                               {200, INT32_MAX},
                               {kAboveDirect3D11, 150},
                               {200, kAboveDirect3D11},
                               {0, 150},
                               {200, 0},
                               {0, 0}};
    for (const Way& way : kWays) {
        for (const PixelSize size : sizes) {
            SCOPED_TRACE(testing::Message() << way.name << ": " << size);
            way.enter(*session);
            ASSERT_EQ(session->EndFrame(), RenderResult::Done);
            const RECT window = RenderWindowRect();
            SwapChainSizes::Taken();

            way.send(*session, size);
            const std::vector<PixelSize> given = SwapChainSizes::Taken();
            if (CanHave(size)) {
                EXPECT_TRUE(std::ranges::all_of(given, [&](PixelSize side) { return CanHave(side); })) << Listed(given);
            } else {
                // The host's answer leaves the mode at the size that the host gave before, made anew.
                EXPECT_EQ(RenderWindowRect(), window);
                EXPECT_TRUE(std::ranges::all_of(given, [](PixelSize side) { return side == kWorking; }))
                    << Listed(given);
            }
            ASSERT_TRUE(LaterFramesReadBack());
            EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{});
            session->host.answers.windowSize = {};
        }
    }
}

// A window that only notes what it is asked for.
struct NotingWindow final : tev::gfx::IWindow {
    bool Init(HWND, const RECT&, const RECT&, bool, bool) override { return true; }
    bool Recreate() override { return true; }
    bool Resize(int32_t width, int32_t height) override {
        resizes.push_back({width, height});
        return true;
    }
    void Uninit() override {}
    HWND GetHwnd() const override { return window.get(); }
    RECT GetSessionRect() const override { return {0, 0, 64, 48}; }
    RECT GetWindowRect() const override { return {0, 0, 64, 48}; }

    std::vector<std::pair<int32_t, int32_t>> resizes;
    tev::gfx::UniqueHandleOf<HWND, DestroyWindow> window{
        CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr)};
};

// At the class, which no host reaches with such a size since the renderer refuses it first: the Direct3D 9 window
// target narrows no size for its window or its swap chains unchecked.
TEST(HostileSizesAtTheClass, TheDirect3D9WindowTargetRefusesASizeThatNoWindowCanHave) {
    using tev::gfx::g_rendererVornMode;
    const SwapChainSizes sizes;
    const RealD3D9 d3d9;
    const auto window = std::make_shared<NotingWindow>();
    D3DPRESENT_PARAMETERS parameters = {.BackBufferFormat = D3DFMT_A8R8G8B8,
                                        .BackBufferCount = 1,
                                        .SwapEffect = D3DSWAPEFFECT_DISCARD,
                                        .Windowed = TRUE};
    tev::gfx::D3D9WindowRenderTarget target(parameters, d3d9.device.Get(), d3d9.RenderTarget(64, 48, 0).Get());
    ASSERT_TRUE(target.Init(window));
    EXPECT_EQ(SwapChainSizes::Taken(), (std::vector<PixelSize>{{64, 48}}));
    for (const tev::gfx::VornMode mode : {tev::gfx::VornMode{.scrolling = true}, tev::gfx::VornMode{.scaling = true}}) {
        g_rendererVornMode = mode;
        for (const uint32_t side :
             {UINT32_MAX, 4294966963U, uint32_t{INT32_MAX} + 1, tev::gfx::kLargestWindowSide + 1}) {
            SCOPED_TRACE(testing::Message() << "scrolling " << mode.scrolling << ", side " << side);
            const tev::gfx::PresentGeometry geometry = {.lvbWidth = 64,
                                                        .lvbHeight = 48,
                                                        .viewWidth = side,
                                                        .viewHeight = 40,
                                                        .windowWidth = side,
                                                        .windowHeight = 40};
            EXPECT_FALSE(target.Resize(geometry));
            EXPECT_EQ(window->resizes, (std::vector<std::pair<int32_t, int32_t>>{}));
            EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{});
        }
    }
    g_rendererVornMode = tev::gfx::VornMode{};
}

// Seamless records larger than any back buffer of the present device. The record's session rectangle is the size of
// its window's swap chain, so such a record gets no target, and a target whose record grows so large no resize, until
// the rectangle fits again. A record of exactly the largest size is shown. The GDI present device draws into the
// windows themselves and keeps a limit of its own.

constexpr uint32_t kRowHeight = 60;

RECT RecordOfSize(PixelSize size) {
    return tev::gfx::RectFromSize(size.width, size.height);
}

// The largest back buffer of the devices, as the platform tells it.
PixelSize LargestBackBuffer(const WineSwapChains& platform, Presenter presenter) {
    if (presenter == Presenter::Direct3D9)
        return platform.Direct3D9Largest();
    // The renderer asks for no level below 11_0, and every level from there up has one largest texture.
    EXPECT_GE(platform.Direct3D11Level(), D3D_FEATURE_LEVEL_11_0);
    return {D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION, D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION};
}

// Sides just above the largest, far above it, and beyond the range of a signed side.
std::vector<PixelSize> LargerThan(PixelSize largest) {
    return {{largest.width + 1, kRowHeight}, {40000, kRowHeight}, {247, INT32_MAX}, {kRowHeight, largest.height + 1}};
}

// At the classes, which no host reaches with such sizes since the present device refuses them first: each swap chain
// that a target makes or resizes is checked where Direct3D 9 or DXGI is asked for it, whatever the road.
class SwapChainsAtTheClass : public testing::Test {
protected:
    // An application window and its record, of the size given.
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

    using MakeTarget = std::function<std::unique_ptr<tev::gfx::SeamlessRenderTarget>()>;

    void SetUp() override {
        Require(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                  &direct3D11, nullptr, nullptr));
        const D3D11_TEXTURE2D_DESC desc = {.Width = 64,
                                           .Height = 48,
                                           .MipLevels = 1,
                                           .ArraySize = 1,
                                           .Format = DXGI_FORMAT_B8G8R8A8_UNORM,
                                           .SampleDesc = {1, 0},
                                           .BindFlags = D3D11_BIND_SHADER_RESOURCE};
        Require(direct3D11->CreateTexture2D(&desc, nullptr, &texture));
    }

    std::unique_ptr<tev::gfx::SeamlessRenderTarget> MakeD3D9Target() const {
        return std::make_unique<tev::gfx::D3D9SeamlessRenderTarget>(kParameters, direct3D9.device.Get(),
                                                                    direct3D9.RenderTarget(64, 48, 0).Get(), 0);
    }

    std::unique_ptr<tev::gfx::SeamlessRenderTarget> MakeD3D11Target() const {
        return std::make_unique<tev::gfx::D3D11SeamlessRenderTarget>(
            tev::gfx::DescribeSwapChain(nullptr, 64, 48, DXGI_FORMAT_B8G8R8A8_UNORM), direct3D11.Get(),
            tev::gfx::SourceTexture{texture}, tev::gfx::D3D11SeamlessRenderTarget::Options{});
    }

    // Each size larger than `largest` reaches no swap chain of the platform, made or resized, and the target keeps its
    // own line for a swap chain that it could not have.
    void ExpectRefused(const MakeTarget& make, PixelSize largest) {
        for (const PixelSize size : LargerThan(largest)) {
            SCOPED_TRACE(testing::Message() << "a record of " << size);
            const std::string line =
                "Render target creation failed for HostId = 7, width = " + std::to_string(size.width) +
                ", height = " + std::to_string(size.height);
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

    static constexpr D3DPRESENT_PARAMETERS kParameters = {.BackBufferFormat = D3DFMT_A8R8G8B8,
                                                          .BackBufferCount = 1,
                                                          .SwapEffect = D3DSWAPEFFECT_DISCARD,
                                                          .Windowed = TRUE};
    const SwapChainSizes sizes;
    LogCapture log;
    const RealD3D9 direct3D9;
    ComPtr<ID3D11Device> direct3D11;
    ComPtr<ID3D11Texture2D> texture;
};

TEST_F(SwapChainsAtTheClass, NeitherSeamlessTargetAsksForBuffersLargerThanAnyTexture) {
    ExpectRefused([&] { return MakeD3D9Target(); }, sizes.Direct3D9Largest());
    ExpectRefused([&] { return MakeD3D11Target(); }, LargestBackBuffer(sizes, Presenter::Direct3D11));
}

// Its own check lets through any side that a window can have.
TEST_F(SwapChainsAtTheClass, TheDirect3D9WindowTargetAsksForNoBuffersLargerThanAnyTexture) {
    using tev::gfx::g_rendererVornMode;
    const auto window = std::make_shared<NotingWindow>();
    tev::gfx::D3D9WindowRenderTarget target(kParameters, direct3D9.device.Get(),
                                            direct3D9.RenderTarget(64, 48, 0).Get());
    ASSERT_TRUE(target.Init(window));
    SwapChainSizes::Taken();
    const uint32_t side = sizes.Direct3D9Largest().width + 1;
    ASSERT_LE(side, tev::gfx::kLargestWindowSide);
    for (const tev::gfx::VornMode mode : {tev::gfx::VornMode{.scrolling = true}, tev::gfx::VornMode{.scaling = true}}) {
        SCOPED_TRACE(testing::Message() << "scrolling " << mode.scrolling);
        g_rendererVornMode = mode;
        log.Clear();
        EXPECT_FALSE(target.Resize({.lvbWidth = 64,
                                    .lvbHeight = 48,
                                    .viewWidth = side,
                                    .viewHeight = 40,
                                    .windowWidth = side,
                                    .windowHeight = 40}));
        EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{});
        EXPECT_TRUE(log.Has("invalid width or height. width: " + std::to_string(side)));
    }
    g_rendererVornMode = tev::gfx::VornMode{};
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

class SeamlessBeyondBackBuffers : public OnPlainWine {
protected:
    void SetUp() override {
        session.emplace(Options([](SessionOptions& options) {
            options.width = kSeamlessSession.width;
            options.height = kSeamlessSession.height;
        }));
        ASSERT_TRUE(Frame());
        session->SetSeamless(true);
        session->host.seamless.Open(kOtherWindowRecord, kOtherWindowPlace);
        ASSERT_TRUE(FramesShowTheOtherWindow());
    }

    // A new picture all over the session, presented.
    testing::AssertionResult Frame() {
        picture = Noise(kSeamlessSession.width, kSeamlessSession.height, ++seed_);
        if (!DrawImage(session->Primary(), picture, 0, 0))
            return testing::AssertionFailure() << "the picture is not drawn";
        if (const RenderResult result = session->EndFrame(); result != RenderResult::Done)
            return testing::AssertionFailure() << result;
        return testing::AssertionSuccess();
    }

    // Two frames, so that what a refusal leaves lasts; the window that fits shows each.
    testing::AssertionResult FramesShowTheOtherWindow() {
        for (int frame = 0; frame < 2; ++frame) {
            if (testing::AssertionResult result = Frame(); !result)
                return result << " in frame " << frame;
        }
        return ScreenShows(picture.Crop(kOtherWindowRecord), {kOtherWindowPlace.left, kOtherWindowPlace.top});
    }

    // A window at the session's origin whose place on the screen is as large as its record.
    testing::AssertionResult Shows(PixelSize size) const {
        return ScreenShows(picture.Crop(tev::gfx::Intersection(RecordOfSize(size), picture.Bounds())), kCorner);
    }

    // The present device's own line for a window that gets no target or no new size.
    std::string Refusal(PixelSize size) const {
        const bool d3d9 = GetParam().presenter == Presenter::Direct3D9;
        return std::string(d3d9 ? "tev::gfx::D3D9PresentDevice::CreateSeamlessRenderTarget :: failed to allocate "
                                  "D3D9SeamlessRenderTarget"
                                : "tev::gfx::D3D11PresentDevice::CreateSeamlessRenderTarget :: failed to create "
                                  "D3D11SeamlessRenderTarget") +
               ", width = " + std::to_string(size.width) + ", height = " + std::to_string(size.height);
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
        SwapChainSizes::Taken();
        log.Clear();
        return window;
    }

    void MoveRecord(HWND window, PixelSize size, const RECT& place) {
        session->host.seamless.Move(window, RecordOfSize(size), place);
        SwapChainSizes::Taken();
        log.Clear();
    }

    // Frame after frame the record gets no swap chain, new or resized, and the device says so with its own line.
    void ExpectRefused(HWND window, PixelSize size) {
        MoveRecord(window, size, kSmallPlace);
        ASSERT_TRUE(FramesShowTheOtherWindow());
        EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{});
        EXPECT_EQ(log.Count(Refusal(size)), 2) << log.Text();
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
    uint32_t seed_ = 0;
};

std::vector<PlainWineKind> KindsWithBackBuffers() {
    std::vector<PlainWineKind> kinds;
    std::ranges::copy_if(kPlainWineKinds, std::back_inserter(kinds),
                         [](const PlainWineKind& kind) { return kind.presenter != Presenter::Gdi; });
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(, SeamlessBeyondBackBuffers, testing::ValuesIn(KindsWithBackBuffers()),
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

INSTANTIATE_TEST_SUITE_P(, GdiSeamlessBeyondBackBuffers, testing::Values(kPlainWineKinds[0]),
                         testing::PrintToStringParamName());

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

}  // namespace
}  // namespace test

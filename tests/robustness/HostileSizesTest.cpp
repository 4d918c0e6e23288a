// View and main window sizes that a host gives, in each way that it may give them. On Wine's own libraries (no
// stand-ins), Wine takes a size that no window or texture can have with success and then cannot make the textures, so
// only there does handing one on show: each is refused where it enters, the render window and the swap chains keep
// their sizes, and what the host draws afterwards reads back right. The sizes that users have, and the largest that the
// platform gives a window or a texture, are taken: by the render window, by the swap chains, and with no refusal.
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
#include "tests/support/TestPlatform.h"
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
            if (call != Call::Make && call != Call::Resize)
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

enum class Mode { Scaling, Scrolling, Neither };

// A way in which a host gives a size: `enter` sets the mode up at a working size, `send` gives the size, and `entry` is
// where the renderer takes it. The renderer resizes the render window to a size that it takes from the host's record;
// one that it asks of the host shows in the log line that `answered` begins.
struct Way {
    const char* name;
    Mode mode;
    const char* entry;
    void (*enter)(Session& session);
    void (*send)(Session& session, PixelSize size);
    const char* answered = nullptr;
};

void SendGraphParams(Session& session, GfxGraphParams params) {
    session.library.GfxSetGraphParam(&session.Renderer(), &params);
}

void ShowUnscaled(Session& session) {
    session.ShowUnscaled();
}

// The host's own answer, which the renderer asks for when the mode begins.
template <SIZE sample::Host::Answers::* answer, uint32_t GfxGraphParams::* mode>
void BeginWithAnswer(Session& session, PixelSize size) {
    session.host.answers.*answer = {static_cast<LONG>(size.width), static_cast<LONG>(size.height)};
    GfxGraphParams params = {};
    params.*mode = 1;
    SendGraphParams(session, params);
}

const Way kWays[] = {
    {"the main window's size while scaling", Mode::Scaling, "tev::gfx::Renderer::ApplyMainWindowSize",
     [](Session& session) { session.Scale(kWorkingWindow); },
     [](Session& session, PixelSize size) {
         SendGraphParams(session, {.flags = GfxGraphParams::kApplyMainWindowSize,
                                   .mainWindowWidth = size.width,
                                   .mainWindowHeight = size.height,
                                   .scaling = 1});
     }},
    {"the view's size while scrolling", Mode::Scrolling, "tev::gfx::Renderer::ApplyViewSize",
     [](Session& session) { session.Scroll(kWorkingWindow, {}); },
     [](Session& session, PixelSize size) {
         SendGraphParams(session, {.flags = GfxGraphParams::kApplyViewSize,
                                   .viewWidth = size.width,
                                   .viewHeight = size.height,
                                   .scrolling = 1});
     }},
    {"the main window's size in neither mode", Mode::Neither, "tev::gfx::Renderer::ApplyMainWindowSize", ShowUnscaled,
     [](Session& session, PixelSize size) {
         SendGraphParams(session, {.flags = GfxGraphParams::kApplyMainWindowSize,
                                   .mainWindowWidth = size.width,
                                   .mainWindowHeight = size.height});
     }},
    {"the host's window size when scaling begins", Mode::Scaling, "tev::gfx::Renderer::UpdateWindowSize", ShowUnscaled,
     BeginWithAnswer<&sample::Host::Answers::windowSize, &GfxGraphParams::scaling>,
     "tev::gfx::Renderer::UpdateWindowSize :: In Scaling mode xWinWidth = "},
    {"the host's view size when scrolling begins", Mode::Scrolling, "tev::gfx::Renderer::UpdateViewSize", ShowUnscaled,
     BeginWithAnswer<&sample::Host::Answers::viewSize, &GfxGraphParams::scrolling>,
     "tev::gfx::Renderer::UpdateViewSize :: In Scrolling mode viewWidth = "},
};

// The largest back buffer of the devices, as the platform tells it.
PixelSize LargestBackBuffer(const WineSwapChains& platform, Presenter presenter) {
    return presenter == Presenter::Direct3D9 ? platform.Direct3D9Largest() : platform.Direct3D11Largest();
}

// The largest window, as SetWindowPos leaves one that is asked to be larger than any can be.
PixelSize LargestWindow() {
    const tev::gfx::UniqueHandleOf<HWND, DestroyWindow> window{
        CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr)};
    RECT rect = {};
    if (!SetWindowPos(window.get(), nullptr, 0, 0, INT32_MAX, INT32_MAX, SWP_NOZORDER | SWP_NOACTIVATE) ||
        !GetWindowRect(window.get(), &rect))
        throw std::runtime_error("a window of the test cannot be sized");
    return {static_cast<uint32_t>(tev::gfx::Width(rect)), static_cast<uint32_t>(tev::gfx::Height(rect))};
}

PixelSize Smaller(PixelSize a, PixelSize b) {
    return {std::min(a.width, b.width), std::min(a.height, b.height)};
}

// Some kinds run on the stand-ins, which are built on Wine's own devices, where plain Wine cannot run them:
// - the hybrid device shares its LVB between Direct3D 9 and 11, and Wine shares no texture;
// - the Direct3D 9 renderer's device watches the host's main window, and plain Wine then hangs when the host's thread
//   resizes a render window, as every size that can be had does.
struct SizedKind : PlainWineKind {
    bool onStandIns = false;
};

const SizedKind kHybrid = {
    {"D3D9HybridOnStandIns", {.renderer = RendererType::D3D9Hybrid, .profile = 3}, Presenter::Direct3D11}, true};

const SizedKind kRefusingKinds[] = {
    {kPlainWineKinds[0]}, {kPlainWineKinds[1]}, {kPlainWineKinds[2]}, {kPlainWineKinds[3]}, kHybrid};
const SizedKind kTakingKinds[] = {{kPlainWineKinds[0]},
                                  {kPlainWineKinds[1]},
                                  {kPlainWineKinds[3]},
                                  {{"D3D9OnStandIns", kPlainWineKinds[2].options, Presenter::Direct3D9}, true},
                                  kHybrid};

class SizesFromTheHost : public OnPlainWineOf<SizedKind> {
protected:
    void SetUp() override {
        if (GetParam().onStandIns)
            platform_.emplace();
        sizes_.emplace();
        session.emplace(GetParam().options);
        picture = Noise(320, 240, 1);
        Draw(picture, 0, 0);
    }

    void TearDown() override {
        session.reset();
        sizes_.reset();
        platform_.reset();
    }

    // As the platform has it: the render window, and the back buffers that the present device gives the way's size.
    // Direct3D 9 scales into a back buffer of the window's size; DXGI stretches a buffer of the picture's size.
    PixelSize Largest(const Way& way) const {
        const PixelSize window = LargestWindow();
        const Presenter presenter = GetParam().presenter;
        const bool buffered =
            presenter == Presenter::Direct3D9 || (presenter == Presenter::Direct3D11 && way.mode == Mode::Scrolling);
        return buffered ? Smaller(window, LargestBackBuffer(*sizes_, presenter)) : window;
    }

    // Whether the present device gives its swap chains the size of the mode.
    bool SizesSwapChains(Mode mode) const {
        switch (GetParam().presenter) {
            case Presenter::Direct3D9:
                return mode != Mode::Neither;
            case Presenter::Direct3D11:
                return mode == Mode::Scrolling;
            default:
                return false;
        }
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

    // The mode of the way at its working size.
    void Enter(const Way& way) {
        way.enter(*session);
        EXPECT_EQ(session->EndFrame(), RenderResult::Done);
        SwapChainSizes::Taken();
        log.Clear();
    }

    // What the swap chains were asked for.
    std::vector<PixelSize> Send(const Way& way, PixelSize size) {
        way.send(*session, size);
        return SwapChainSizes::Taken();
    }

    void ForgetAnswers() { session->host.answers.windowSize = session->host.answers.viewSize = {}; }

    std::optional<TestPlatform> platform_;
    std::optional<SwapChainSizes> sizes_;
    LogCapture log;
    std::optional<Session> session;
    Image picture;

private:
    uint32_t seed_ = 1;
};

using HostileSizes = SizesFromTheHost;
using SizesThatUsersHave = SizesFromTheHost;

INSTANTIATE_TEST_SUITE_P(, HostileSizes, testing::ValuesIn(kRefusingKinds), testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(, SizesThatUsersHave, testing::ValuesIn(kTakingKinds), testing::PrintToStringParamName());

// Each renderer refuses by what its present device shows through: only the windows of the GDI present device take the
// sides above the largest texture.
TEST_P(HostileSizes, ASizeThatNoWindowOrBackBufferCanHaveIsRefusedWhereItEnters) {
    constexpr uint32_t kNegative = 4294966963;  // -333 once narrowed to int32_t
    for (const Way& way : kWays) {
        const PixelSize above = {Largest(way).width + 1, Largest(way).height + 1};
        const PixelSize sizes[] = {{UINT32_MAX, 150},
                                   {200, UINT32_MAX},
                                   {kNegative, kNegative},
                                   {INT32_MAX, 150},
                                   {200, INT32_MAX},
                                   {above.width, 150},
                                   {200, above.height},
                                   {0, 150},
                                   {200, 0},
                                   {0, 0}};
        for (const PixelSize size : sizes) {
            SCOPED_TRACE(testing::Message() << way.name << ": " << size);
            Enter(way);
            const RECT window = RenderWindowRect();
            const std::vector<PixelSize> given = Send(way, size);
            // The host's answer leaves the mode at the size that the host gave before, made anew.
            EXPECT_EQ(RenderWindowRect(), window);
            EXPECT_TRUE(std::ranges::all_of(given, [](PixelSize side) { return side == kWorking; })) << Listed(given);
            // The sample host fails to answer while the width it has is 0, which leaves the DLL nothing to refuse.
            const bool answered = !way.answered || size.width != 0;
            EXPECT_EQ(log.Has(std::string(way.entry) + " :: invalid width or height"), answered);
            ASSERT_TRUE(LaterFramesReadBack());
            EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{});
            ForgetAnswers();
        }
    }
}

// The sizes of the screens that users have, and the largest sides that the platform gives a window or a texture.
TEST_P(SizesThatUsersHave, AreTakenInEveryWay) {
    for (const Way& way : kWays) {
        const PixelSize largest = Largest(way);
        const PixelSize sizes[] = {{1920, 1080}, {3840, 2160}, {largest.width, 150}, {200, largest.height}};
        for (const PixelSize size : sizes) {
            SCOPED_TRACE(testing::Message() << way.name << ": " << size);
            Enter(way);
            const std::vector<PixelSize> given = Send(way, size);
            EXPECT_FALSE(log.Has("invalid width or height"));
            if (way.answered)
                EXPECT_TRUE(log.Has(way.answered + std::to_string(size.width)));
            else
                EXPECT_TRUE(tev::gfx::HaveSameSize(RenderWindowRect(), tev::gfx::RectFromSize(size.width, size.height)))
                    << RenderWindowRect();
            EXPECT_EQ(given, SizesSwapChains(way.mode) ? std::vector<PixelSize>{size} : std::vector<PixelSize>{});
            ASSERT_TRUE(LaterFramesReadBack());
            ForgetAnswers();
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

INSTANTIATE_TEST_SUITE_P(, SeamlessBeyondBackBuffers, testing::ValuesIn(KindsWithSwapChains()),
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

// ---- At start: the session, its monitors and its surfaces ----
// A session or a surface that no texture of a Direct3D device can hold is refused by that device before it asks Wine
// for anything of that size, and the factory's chain goes on to the GDI renderer. Monitors whose windows no window can
// hold give way to one monitor that shows the whole session. What is legal, up to the largest sizes that Wine says it
// has, is still taken.

using WineApi = WineSwapChains::Api;

// What the process asks of Wine's devices: textures, back buffers and swap chains.
class AskedSizes : public WineSwapChains {
public:
    AskedSizes() {
        ListenToTextures([this](WineApi api, PixelSize size) {
            Note(size, api == WineApi::Direct3D9 ? Direct3D9Largest() : Direct3D11Largest());
        });
        // Of either interface.
        Listen([this](Call call, PixelSize size, HWND) {
            if (call == Call::Make || call == Call::Resize)
                Note(size, Smaller(Direct3D9Largest(), Direct3D11Largest()));
        });
    }
    ~AskedSizes() {
        ListenToTextures({});
        Listen({});
    }

    // Each size asked for since the last call, beyond the largest that its kind of object has.
    std::vector<PixelSize> TakeBeyond() {
        const std::lock_guard lock(mutex_);
        asked_.clear();
        return std::exchange(beyond_, {});
    }
    bool WasAsked(PixelSize size) const {
        const std::lock_guard lock(mutex_);
        return std::ranges::find(asked_, size) != asked_.end();
    }

private:
    void Note(PixelSize size, PixelSize largest) {
        const std::lock_guard lock(mutex_);
        asked_.push_back(size);
        if (size.width == 0 || size.height == 0 || size.width > largest.width || size.height > largest.height)
            beyond_.push_back(size);
    }

    mutable std::mutex mutex_;
    std::vector<PixelSize> asked_;
    std::vector<PixelSize> beyond_;
};

class SizesAtStart : public OnPlainWine {
protected:
    static SessionOptions Sized(PixelSize size, std::vector<MonitorRects> monitors = {}) {
        return Options([&](SessionOptions& options) {
            options.width = size.width;
            options.height = size.height;
            options.monitors = std::move(monitors);
        });
    }

    static bool DrawsWithDirect3D() {
        const RendererType type = GetParam().options.renderer;
        return type == RendererType::D3D9 || type == RendererType::D3D11;
    }

    // The largest texture of the device that draws or shows the picture; of the GDI present device, which has none, the
    // largest window.
    PixelSize Largest(RendererType type) const {
        return type == RendererType::D3D9    ? asked.Direct3D9Largest()
               : type == RendererType::D3D11 ? asked.Direct3D11Largest()
                                             : LargestWindow();
    }
    PixelSize LargestOfPresenter() const {
        const Presenter presenter = GetParam().presenter;
        return presenter == Presenter::Gdi ? LargestWindow() : LargestBackBuffer(asked, presenter);
    }
    // One more than either interface's textures can have.
    uint32_t BeyondAnyTexture() const {
        return std::max({asked.Direct3D9Largest().width, asked.Direct3D9Largest().height,
                         asked.Direct3D11Largest().width, asked.Direct3D11Largest().height}) +
               1;
    }

    // The largest side that Wine leaves a window.
    static uint32_t LargestWindowSide() { return LargestWindow().width; }

    // Noise over the whole surface, then a patch in its far corner, each read back as drawn. Only the primary surface
    // has its frame presented: the GDI renderer with a Direct3D 9 present device reports nothing to present for the
    // others.
    static testing::AssertionResult DrawsAndReadsBack(Session& session, tev::gfx::GfxSurface& surface) {
        const bool primary = &surface == &session.Primary();
        const int width = static_cast<int>(surface.GetWidth());
        const int height = static_cast<int>(surface.GetHeight());
        Image picture = Noise(width, height, 5);
        const Image patch = Noise(std::min(width, 60), std::min(height, 40), 6);
        for (const auto& [image, x, y] :
             {std::tuple(picture, 0, 0), std::tuple(patch, width - patch.width, height - patch.height)}) {
            picture.Paste(image, x, y);
            if (!DrawImage(surface, image, x, y) || (session.EndFrame() != RenderResult::Done && primary))
                return testing::AssertionFailure() << "drawing at " << x << ", " << y << " failed";
            // A second read, since Direct3D 9 on Wine may give the picture of one step before.
            if (testing::AssertionResult same = Eventually([&] { return SameImage(ReadBack(surface), picture); });
                !same)
                return same;
        }
        return testing::AssertionSuccess();
    }

    // Their sizes, as Wine has made them.
    static std::vector<PixelSize> RenderWindowSizes(HWND mainWindow) {
        std::vector<PixelSize> sizes;
        for (HWND child = GetWindow(mainWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT rect = {};
            EXPECT_TRUE(GetWindowRect(child, &rect));
            sizes.push_back(tev::gfx::SizeOf(rect));
        }
        return sizes;
    }

    AskedSizes asked;
    LogCapture log;
};

INSTANTIATE_TEST_SUITE_P(, SizesAtStart, testing::ValuesIn(kPlainWineKinds), testing::PrintToStringParamName());

// What the kind's Direct3D devices log as they refuse the session, each with the line of the failed call.
std::vector<std::string> SessionRefusals(std::string_view kind) {
    constexpr char kDevice9[] = "LPDIRECT3D9EX::CreateDevice Failed. hResult = 0X8876086C";
    constexpr char kTexture11[] = "ID3D11Device::CreateTexture2D Failed. hResult = 0X80070057";
    const std::string gdiDevice9 = std::string("tev::gfx::D3D9Device::Initialize :: ") + kDevice9;
    if (kind == "GdiOnD3D9")
        return {gdiDevice9, "tev::gfx::GDIRenderer::CreatePresentDevice :: D3D9Device::Initialize failed"};
    if (kind == "D3D9")
        return {std::string("tev::gfx::D3DRenderer::CreateD3DDevice :: ") + kDevice9,
                "tev::gfx::D3DRenderer::CreateD3DDeviceAndResources :: CreateD3DDevice failed"};
    if (kind == "D3D11")
        return {std::string("tev::gfx::D3D11PresentDevice::CreateD3D11Texture :: ") + kTexture11,
                std::string("tev::gfx::D3D11HybridPresentDevice::Init :: ") + kTexture11, gdiDevice9};
    return {};
}

TEST_P(SizesAtStart, ASessionThatNoTextureCanHoldEndsOnTheGdiRendererWithoutReachingWine) {
    const uint32_t beyond = BeyondAnyTexture();
    for (const PixelSize size : {PixelSize{beyond, 64}, PixelSize{64, beyond}}) {
        SCOPED_TRACE(testing::Message() << "a session of " << size);
        Session session(Sized(size), RendererType::Gdi);
        EXPECT_EQ(asked.TakeBeyond(), std::vector<PixelSize>{});
        for (const std::string& line : SessionRefusals(GetParam().name))
            EXPECT_TRUE(log.Has(line));
        EXPECT_TRUE(DrawsAndReadsBack(session, session.Primary()));
        log.Clear();
    }
}

TEST_P(SizesAtStart, TheLargestSessionThatItsDevicesCanHoldStartsTheRendererOfTheKind) {
    const PixelSize largest = LargestOfPresenter();
    for (const PixelSize size : {PixelSize{largest.width, 64}, PixelSize{64, largest.height}}) {
        SCOPED_TRACE(testing::Message() << "a session of " << size);
        Session session(Sized(size));
        EXPECT_EQ(asked.WasAsked(size), GetParam().presenter != Presenter::Gdi);
        EXPECT_EQ(asked.TakeBeyond(), std::vector<PixelSize>{});
        EXPECT_TRUE(DrawsAndReadsBack(session, session.Primary()));
    }
}

TEST_P(SizesAtStart, MonitorsThatNoWindowCanHoldGiveWayToOneMonitorOverTheSession) {
    constexpr PixelSize kSession = {320, 240};
    constexpr RECT kWhole = {0, 0, 320, 240};
    const LONG kBeyond = static_cast<LONG>(LargestWindowSide()) + 1;
    const std::vector<MonitorRects> layouts[] = {
        {{{0, 0, kBeyond, 240}, kWhole}},
        {{{0, 0, 320, kBeyond}, kWhole}},
        {{{320, 240, 0, 0}, kWhole}},
        {{kWhole, {0, 0, 0, 240}}},
        {{kWhole, {320, 0, 0, 240}}},
        {{kWhole, {0, 0, kBeyond, 240}}},
        {{{0, 0, 160, 240}, {0, 0, 160, 240}}, {{kBeyond, 0, kBeyond + 160, 240}, {160, 0, 320, 240}}},
        {{{INT32_MIN, 0, INT32_MIN + 160, 240}, {0, 0, 160, 240}}, {{0, 0, 160, 240}, {160, 0, 320, 240}}},
    };
    for (const std::vector<MonitorRects>& monitors : layouts) {
        SCOPED_TRACE(testing::Message() << "monitors at " << monitors.front().window << " and "
                                        << monitors.back().window << ", showing " << monitors.front().session);
        SessionOptions options = Sized(kSession, monitors);
        // The host's window would cover the monitors' places, and so be larger than any window can be.
        options.prepareHost = [&](sample::Host& host) { host.windows.Move(host.MainWindow(), kWhole); };
        Session session(options);
        EXPECT_EQ(RenderWindowSizes(session.host.MainWindow()), std::vector<PixelSize>{kSession});
        EXPECT_EQ(asked.TakeBeyond(), std::vector<PixelSize>{});
        EXPECT_TRUE(DrawsAndReadsBack(session, session.Primary()));
    }
}

TEST_P(SizesAtStart, MonitorsOfTheLargestWindowsAreTaken) {
    const LONG side = static_cast<LONG>(LargestWindowSide());
    constexpr RECT kWhole = {0, 0, 320, 240};
    for (const RECT& place : {RECT{0, 0, side, 240}, RECT{0, 0, 320, side}}) {
        SCOPED_TRACE(testing::Message() << "a monitor at " << place);
        Session session(Sized({320, 240}, {{place, kWhole}}));
        EXPECT_EQ(RenderWindowSizes(session.host.MainWindow()), std::vector<PixelSize>{tev::gfx::SizeOf(place)});
        EXPECT_EQ(asked.TakeBeyond(), std::vector<PixelSize>{});
        EXPECT_TRUE(DrawsAndReadsBack(session, session.Primary()));
    }
}

// The Direct3D 9 renderer's device draws on the main window, and so refuses one that is larger than any window can be.
// Wine makes a window of 40000 pixels when asked to, though SetWindowPos would not leave it so large.
TEST_P(SizesAtStart, AMainWindowLargerThanAnyWindowCanBeHasNoDirect3DDeviceOnIt) {
    constexpr LONG beyond = 40000;
    for (const RECT& place : {RECT{0, 0, beyond, 240}, RECT{0, 0, 320, beyond}}) {
        SCOPED_TRACE(testing::Message() << "a main window over " << place);
        const bool refused = GetParam().options.renderer == RendererType::D3D9;
        Session session(Sized({320, 240}, {{place, {0, 0, 320, 240}}}),
                        refused ? RendererType::Gdi : GetParam().options.renderer);
        EXPECT_EQ(log.Has("tev::gfx::D3DRenderer::CreateD3DDevice :: LPDIRECT3D9EX::CreateDevice Failed. hResult = "
                          "0X8876086C"),
                  refused);
        EXPECT_EQ(asked.TakeBeyond(), std::vector<PixelSize>{});
        EXPECT_TRUE(DrawsAndReadsBack(session, session.Primary()));
        log.Clear();
    }
}

TEST_P(SizesAtStart, ASessionThatNoWindowCanShowIsRefused) {
    const auto start = [&](PixelSize size) {
        try {
            sample::Session session(Sized(size));
            return true;
        } catch (const sample::Refusal&) {
            return false;
        }
    };
    const uint32_t beyond = LargestWindowSide() + 1;
    EXPECT_FALSE(start({beyond, 64}));
    EXPECT_TRUE(
        log.Has("GfxInitRenderer :: invalid width or height. width: " + std::to_string(beyond) + ", height: 64"));
    EXPECT_EQ(asked.TakeBeyond(), std::vector<PixelSize>{});
}

TEST_P(SizesAtStart, ASurfaceThatNoTextureCanHoldIsRefusedBeforeWineSeesIt) {
    constexpr uint32_t kNegative = 4294966963;  // -333 once narrowed to int32_t
    const PixelSize largest = Largest(GetParam().options.renderer);
    Session session(GetParam().options);
    ASSERT_TRUE(DrawsAndReadsBack(session, session.Primary()));
    for (const PixelSize size :
         {PixelSize{largest.width + 1, 64}, PixelSize{64, largest.height + 1}, PixelSize{UINT32_MAX, 64},
          PixelSize{64, kNegative}, PixelSize{0, 64}, PixelSize{64, 0}}) {
        SCOPED_TRACE(testing::Message() << "a surface of " << size);
        asked.TakeBeyond();
        tev::gfx::GfxSurface* const surface = session.Renderer().CreateSurface(1, size.width, size.height);
        EXPECT_EQ(asked.TakeBeyond(), std::vector<PixelSize>{});
        if (DrawsWithDirect3D()) {
            EXPECT_EQ(surface, nullptr);
            EXPECT_TRUE(log.Has(GetParam().options.renderer == RendererType::D3D9
                                    ? "tev::gfx::D3D9Surface::CreateOSSTexture :: LPDIRECT3DDEVICE9::CreateTexture "
                                      "Failed. hResult = 0X8876086C"
                                    : "tev::gfx::D3D11Surface::CreateD3D11Lvb :: ID3D11Device::CreateTexture2D "
                                      "Failed. hResult = 0X80070057"));
        }
        if (surface) {
            session.Renderer().DestroySurface(surface);
            surface->Release();
        }
        EXPECT_TRUE(DrawsAndReadsBack(session, session.Primary()));
        log.Clear();
    }
}

TEST_P(SizesAtStart, TheLargestSurfacesThatTexturesCanHoldAreMade) {
    const PixelSize largest = Largest(GetParam().options.renderer);
    Session session(GetParam().options);
    for (const PixelSize size : {PixelSize{largest.width, 64}, PixelSize{64, largest.height}}) {
        SCOPED_TRACE(testing::Message() << "a surface of " << size);
        tev::gfx::GfxSurface& surface = session.CreateSurface(1, size.width, size.height);
        EXPECT_EQ(asked.WasAsked(size), DrawsWithDirect3D());
        EXPECT_EQ(asked.TakeBeyond(), std::vector<PixelSize>{});
        EXPECT_TRUE(DrawsAndReadsBack(session, surface));
        session.DestroySurface(surface);
    }
}

}  // namespace
}  // namespace test

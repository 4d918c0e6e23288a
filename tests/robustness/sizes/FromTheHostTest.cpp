// View and main window sizes that a host gives, in each way that it may give them. On Wine's own libraries (no
// stand-ins), Wine takes a size that no window or texture can have with success and then cannot make the textures, so
// only there does handing one on show: each is refused where it enters, the render window and the swap chains keep
// their sizes, and what the host draws afterwards reads back right. The sizes that users have, and the largest that the
// platform gives a window or a texture, are taken: by the render window, by the swap chains, and with no refusal.
#include <algorithm>
#include <sstream>
#include <string>

#include "core/IWindows.h"
#include "core/host/VornMode.h"
#include "present/targets/D3D9WindowRenderTarget.h"
#include "tests/robustness/sizes/SizedKinds.h"
#include "tests/robustness/sizes/WineSizes.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RealD3D9.h"
#include "tests/support/TestPlatform.h"

namespace test {
namespace {

std::string Listed(const std::vector<PixelSize>& sizes) {
    std::ostringstream out;
    out << "swap chains of";
    for (const PixelSize& size : sizes)
        out << ' ' << size;
    return out.str();
}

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

// Where plain Wine cannot run a kind, it runs on the stand-ins:
// - the hybrid device shares its LVB between Direct3D 9 and 11, and Wine shares no texture;
// - the Direct3D 9 renderer's device watches the host's main window, and plain Wine then hangs when the host's thread
//   resizes a render window, as every size that can be had does.
const SizedKind kHybridOnStandIns = {
    {"D3D9HybridOnStandIns", {.renderer = RendererType::D3D9Hybrid, .profile = 3}, Presenter::Direct3D11}, {}, true};
const SizedKind kD3D9OnStandIns = {{"D3D9OnStandIns", kD3D9Kind.options, Presenter::Direct3D9}, {}, true};

const SizedKind kRefusingKinds[] = {kGdi, kGdiOnD3D9, kD3D9, kD3D11, kHybridOnStandIns};
const SizedKind kTakingKinds[] = {kGdi, kGdiOnD3D9, kD3D11, kD3D9OnStandIns, kHybridOnStandIns};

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

    // The mode of the way at its working size, with no window of the DLL's larger than the way's largest.
    void Enter(const Way& way) {
        WineHooks::LimitWindows(Largest(way));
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
    for (const Way& way : kWays) {
        const PixelSize above = {Largest(way).width + 1, Largest(way).height + 1};
        const PixelSize sizes[] = {{UINT32_MAX, 150},
                                   {200, UINT32_MAX},
                                   {kNegativeSide, kNegativeSide},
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
// target narrows no size for its window or its swap chains unchecked, in either mode that sizes them.
class HostileSizesAtTheClass : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(target.Init(window));
        EXPECT_EQ(SwapChainSizes::Taken(), (std::vector<PixelSize>{{64, 48}}));
    }

    void TearDown() override { tev::gfx::g_rendererVornMode = tev::gfx::VornMode{}; }

    // The target in `mode` resized to a view and a window of `side` by 40, which it refuses with no swap chain.
    void ExpectRefused(tev::gfx::VornMode mode, uint32_t side) {
        tev::gfx::g_rendererVornMode = mode;
        log.Clear();
        EXPECT_FALSE(target.Resize({.lvbWidth = 64,
                                    .lvbHeight = 48,
                                    .viewWidth = side,
                                    .viewHeight = 40,
                                    .windowWidth = side,
                                    .windowHeight = 40}));
        EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{});
    }

    static constexpr tev::gfx::VornMode kModes[] = {{.scrolling = true}, {.scaling = true}};

    const SwapChainSizes sizes;
    LogCapture log;
    const RealD3D9 d3d9;
    const std::shared_ptr<NotingWindow> window = std::make_shared<NotingWindow>();
    tev::gfx::D3D9WindowRenderTarget target{kTargetParameters, d3d9.device.Get(), d3d9.RenderTarget(64, 48, 0).Get()};
};

TEST_F(HostileSizesAtTheClass, TheDirect3D9WindowTargetRefusesASizeThatNoWindowCanHave) {
    for (const tev::gfx::VornMode mode : kModes) {
        for (const uint32_t side :
             {UINT32_MAX, kNegativeSide, uint32_t{INT32_MAX} + 1, tev::gfx::kLargestWindowSide + 1}) {
            SCOPED_TRACE(testing::Message() << "scrolling " << mode.scrolling << ", side " << side);
            ExpectRefused(mode, side);
            EXPECT_EQ(window->resizes, (std::vector<std::pair<int32_t, int32_t>>{}));
        }
    }
}

// Its own check lets through any side that a window can have.
TEST_F(HostileSizesAtTheClass, TheDirect3D9WindowTargetAsksForNoBuffersLargerThanAnyTexture) {
    const uint32_t side = sizes.Direct3D9Largest().width + 1;
    ASSERT_LE(side, tev::gfx::kLargestWindowSide);
    for (const tev::gfx::VornMode mode : kModes) {
        SCOPED_TRACE(testing::Message() << "scrolling " << mode.scrolling);
        ExpectRefused(mode, side);
        EXPECT_TRUE(log.Has("invalid width or height. width: " + std::to_string(side)));
    }
}

}  // namespace
}  // namespace test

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

// A way in which a host gives a size: `enter` sets the mode up at a working size, `send` gives the size, and `entry` is
// where the renderer takes it. The renderer resizes the render window to a size that it takes from the host's record;
// one that it asks of the host shows in the log line that `answered` begins.
struct Way {
    const char* name;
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

// The host's main window, in the mode that `mode` sets, or in neither.
template <uint32_t GfxGraphParams::* mode = nullptr>
void SendMainWindowSize(Session& session, PixelSize size) {
    GfxGraphParams params = {
        .flags = GfxGraphParams::kApplyMainWindowSize, .mainWindowWidth = size.width, .mainWindowHeight = size.height};
    if constexpr (mode != nullptr)
        params.*mode = 1;
    SendGraphParams(session, params);
}

const Way kWays[] = {
    {"the main window's size while scaling", "tev::gfx::Renderer::ApplyMainWindowSize",
     [](Session& session) { session.Scale(kWorkingWindow); }, SendMainWindowSize<&GfxGraphParams::scaling>},
    {"the view's size while scrolling", "tev::gfx::Renderer::ApplyViewSize",
     [](Session& session) { session.Scroll(kWorkingWindow, {}); },
     [](Session& session, PixelSize size) {
         SendGraphParams(session, {.flags = GfxGraphParams::kApplyViewSize,
                                   .viewWidth = size.width,
                                   .viewHeight = size.height,
                                   .scrolling = 1});
     }},
    {"the main window's size while scrolling", "tev::gfx::Renderer::ApplyMainWindowSize",
     [](Session& session) { session.Scroll(kWorkingWindow, {}); }, SendMainWindowSize<&GfxGraphParams::scrolling>},
    {"the main window's size in neither mode", "tev::gfx::Renderer::ApplyMainWindowSize", ShowUnscaled,
     SendMainWindowSize<>},
    {"the host's window size when scaling begins", "tev::gfx::Renderer::UpdateWindowSize", ShowUnscaled,
     BeginWithAnswer<&sample::Host::Answers::windowSize, &GfxGraphParams::scaling>,
     "tev::gfx::Renderer::UpdateWindowSize :: In Scaling mode xWinWidth = "},
    {"the host's view size when scrolling begins", "tev::gfx::Renderer::UpdateViewSize", ShowUnscaled,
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

// Which of its present device's buffers take a size the test learns by sending one that every buffer can have; a
// kind that cannot be given such a size learns from one of another renderer with the same present device.
struct HostSizedKind : SizedKind {
    const SizedKind* learnsFrom = nullptr;
};

const HostSizedKind kRefusingKinds[] = {{kGdi}, {kGdiOnD3D9}, {kD3D9, &kGdiOnD3D9}, {kD3D11}, {kHybridOnStandIns}};
const HostSizedKind kTakingKinds[] = {{kGdi}, {kGdiOnD3D9}, {kD3D11}, {kD3D9OnStandIns}, {kHybridOnStandIns}};

// A size that every window and buffer can have, and that no way starts with.
constexpr PixelSize kEveryBufferTakes = {1280, 720};

class SizesFromTheHost : public OnPlainWineOf<HostSizedKind> {
protected:
    void SetUp() override {
        if (GetParam().onStandIns)
            platform_.emplace();
        sizes_.emplace();
        LearnBuffers(GetParam().learnsFrom ? *GetParam().learnsFrom : GetParam());
        session.emplace(GetParam().options);
        picture = Noise(320, 240, 1);
        Draw(picture, 0, 0);
    }

    void TearDown() override {
        session.reset();
        sizes_.reset();
        platform_.reset();
    }

    // Each way in turn gives the kind's session a size that every buffer takes, and the swap chains that Wine is asked
    // for show whether the present device gives it to a buffer.
    void LearnBuffers(const SizedKind& kind) {
        Session probe(kind.options);
        for (const Way& way : kWays) {
            Enter(probe, way, LargestWindow());
            const std::vector<PixelSize> given = Send(probe, way, kEveryBufferTakes);
            buffered_.push_back(std::ranges::find(given, kEveryBufferTakes) != given.end());
            ForgetAnswers(probe);
        }
    }

    // Whether the present device gives the way's size to a swap chain, as learnt.
    bool Buffered(const Way& way) const { return buffered_.at(&way - std::begin(kWays)); }

    // As the platform has it: the render window, and the back buffers where the way's size goes to one.
    PixelSize Largest(const Way& way) const {
        const PixelSize window = LargestWindow();
        return Buffered(way) ? Smaller(window, LargestBackBuffer(*sizes_, GetParam().presenter)) : window;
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

    // The mode of the way at its working size, with no window of the DLL's larger than `largest`.
    void Enter(Session& given, const Way& way, PixelSize largest) {
        WineHooks::LimitWindows(largest);
        way.enter(given);
        EXPECT_EQ(given.EndFrame(), RenderResult::Done);
        SwapChainSizes::Taken();
        log.Clear();
    }
    void Enter(const Way& way) { Enter(*session, way, Largest(way)); }

    // What the swap chains were asked for.
    static std::vector<PixelSize> Send(Session& given, const Way& way, PixelSize size) {
        way.send(given, size);
        return SwapChainSizes::Taken();
    }
    std::vector<PixelSize> Send(const Way& way, PixelSize size) { return Send(*session, way, size); }

    static void ForgetAnswers(Session& given) { given.host.answers.windowSize = given.host.answers.viewSize = {}; }
    void ForgetAnswers() { ForgetAnswers(*session); }

    std::optional<TestPlatform> platform_;
    std::optional<SwapChainSizes> sizes_;
    LogCapture log;
    std::optional<Session> session;
    Image picture;

private:
    std::vector<bool> buffered_;  // by way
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
            EXPECT_EQ(given, Buffered(way) ? std::vector<PixelSize>{size} : std::vector<PixelSize>{});
            ASSERT_TRUE(LaterFramesReadBack());
            ForgetAnswers();
        }
    }
}

// A window that only notes what it is asked for, and takes a new size or not.
struct NotingWindow final : tev::gfx::IWindow {
    bool Init(HWND, const RECT&, const RECT&, bool, bool) override { return true; }
    bool Recreate() override { return true; }
    bool Resize(int32_t width, int32_t height) override {
        resizes.push_back({width, height});
        return resizable;
    }
    void Uninit() override {}
    HWND GetHwnd() const override { return window.get(); }
    RECT GetSessionRect() const override { return {0, 0, 64, 48}; }
    RECT GetWindowRect() const override { return {0, 0, 64, 48}; }

    std::vector<std::pair<int32_t, int32_t>> resizes;
    bool resizable = true;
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

    // The target in `mode` resized to a view and a window of `size`; what its window was asked for since the last call.
    bool Resize(tev::gfx::VornMode mode, PixelSize size) {
        tev::gfx::g_rendererVornMode = mode;
        window->resizes.clear();
        log.Clear();
        return target.Resize({.lvbWidth = 64,
                              .lvbHeight = 48,
                              .viewWidth = size.width,
                              .viewHeight = size.height,
                              .windowWidth = size.width,
                              .windowHeight = size.height});
    }

    // The target in `mode` resized to a view and a window of `side` by 40, which it refuses with no swap chain, and
    // with its window as it was.
    void ExpectRefused(tev::gfx::VornMode mode, uint32_t side) {
        EXPECT_FALSE(Resize(mode, {side, 40}));
        EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{});
        EXPECT_EQ(window->resizes, (std::vector<std::pair<int32_t, int32_t>>{}));
    }

    static std::vector<std::pair<int32_t, int32_t>> AsWindowSides(PixelSize size) {
        return {{static_cast<int32_t>(size.width), static_cast<int32_t>(size.height)}};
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
        }
    }
}

// The largest back buffer is given to the window and then to the mode's swap chain; one more to neither.
TEST_F(HostileSizesAtTheClass, TheDirect3D9WindowTargetAsksForNoBuffersLargerThanAnyTexture) {
    const PixelSize largest = sizes.Direct3D9Largest();
    ASSERT_LT(largest.width, LargestWindow().width);
    for (const tev::gfx::VornMode mode : kModes) {
        for (const PixelSize size : {PixelSize{largest.width, 40}, PixelSize{40, largest.height}}) {
            SCOPED_TRACE(testing::Message() << "scrolling " << mode.scrolling << ", " << size);
            EXPECT_TRUE(Resize(mode, size));
            EXPECT_EQ(window->resizes, AsWindowSides(size));
            EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{size});
        }
        SCOPED_TRACE(testing::Message() << "scrolling " << mode.scrolling);
        ExpectRefused(mode, largest.width + 1);
        EXPECT_TRUE(log.Has("invalid width or height. width: " + std::to_string(largest.width + 1)));
    }
}

// A device whose textures can be larger than any window, so that the window's own limit decides.
class TexturesBeyondWindows {
public:
    explicit TexturesBeyondWindows(IDirect3DDevice9Ex* device) {
        hooks_.Replace(device, &IDirect3DDevice9Ex::GetDeviceCaps, &GetCaps, &realGetCaps_);
    }

private:
    static HRESULT GetCaps(IDirect3DDevice9Ex* self, D3DCAPS9* caps) {
        const HRESULT result = realGetCaps_(self, caps);
        caps->MaxTextureWidth = caps->MaxTextureHeight = 2 * LargestWindow().width;
        return result;
    }

    static inline decltype(&GetCaps) realGetCaps_;
    standins::MethodHooks hooks_;
};

// The window's largest side is asked of the window, one more of nothing. The window keeps its size, so that the target
// asks Wine, whose textures are no larger than before, for no swap chain.
TEST_F(HostileSizesAtTheClass, TheDirect3D9WindowTargetAsksForNoWindowLargerThanAnyWindow) {
    const TexturesBeyondWindows textures(d3d9.device.Get());
    window->resizable = false;
    const PixelSize largest = LargestWindow();
    for (const tev::gfx::VornMode mode : kModes) {
        for (const PixelSize size : {PixelSize{largest.width, 40}, PixelSize{40, largest.height}}) {
            SCOPED_TRACE(testing::Message() << "scrolling " << mode.scrolling << ", " << size);
            EXPECT_FALSE(Resize(mode, size));
            EXPECT_EQ(window->resizes, AsWindowSides(size));
            EXPECT_TRUE(log.Has("IWindow::Resize failed"));
        }
        SCOPED_TRACE(testing::Message() << "scrolling " << mode.scrolling);
        ExpectRefused(mode, largest.width + 1);
        EXPECT_TRUE(log.Has("invalid width or height. width: " + std::to_string(largest.width + 1)));
    }
    EXPECT_EQ(SwapChainSizes::Taken(), std::vector<PixelSize>{});
}

// Before there is a renderer only a window's limits are known: the largest side that Wine leaves a window is taken in
// either way, and one more refused where it enters.
TEST(SizesBeforeARenderer, AreRefusedOnlyAboveAWindowsLimits) {
    LogCapture log;
    sample::Host host;
    sample::VistrelLibrary dll;
    dll.GfxLoadTable(host.Loader(), host.Engine());
    const PixelSize largest = LargestWindow();
    const PixelSize sizes[] = {
        {largest.width, 150}, {200, largest.height}, {largest.width + 1, 150}, {200, largest.height + 1}};
    for (const bool view : {true, false}) {
        for (const PixelSize size : sizes) {
            SCOPED_TRACE(testing::Message() << (view ? "a view of " : "a main window of ") << size);
            log.Clear();
            const GfxGraphParams params = view ? GfxGraphParams{.flags = GfxGraphParams::kApplyViewSize,
                                                                .viewWidth = size.width,
                                                                .viewHeight = size.height}
                                               : GfxGraphParams{.flags = GfxGraphParams::kApplyMainWindowSize,
                                                                .mainWindowWidth = size.width,
                                                                .mainWindowHeight = size.height};
            dll.GfxSetGraphParam(nullptr, &params);
            const bool beyond = size.width > largest.width || size.height > largest.height;
            EXPECT_EQ(log.Has(std::string(view ? "tev::gfx::Renderer::ApplyViewSize"
                                               : "tev::gfx::Renderer::ApplyMainWindowSize") +
                              " :: invalid width or height"),
                      beyond);
        }
    }
    dll.GfxUnloadTable();
}

}  // namespace
}  // namespace test

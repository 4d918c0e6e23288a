// View and main window sizes that no window or back buffer of a renderer can have, sent as a host may send them, on
// Wine's own libraries (no stand-ins): Wine takes such sizes with success and then cannot make the textures, so only
// there does handing them on show. Each is refused where it enters: the render window and the swap chains keep their
// sizes, and what the host draws afterwards reads back right.
#include <algorithm>
#include <mutex>
#include <sstream>

#include "core/IWindows.h"
#include "core/host/VornMode.h"
#include "present/targets/D3D9WindowRenderTarget.h"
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
            if (call != Call::Present)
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
    static PixelSize Smaller(PixelSize a, PixelSize b) {
        return {std::min(a.width, b.width), std::min(a.height, b.height)};
    }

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
        const uint32_t side = LargestWindowSide();
        return type == RendererType::D3D9    ? asked.Direct3D9Largest()
               : type == RendererType::D3D11 ? asked.Direct3D11Largest()
                                             : PixelSize{side, side};
    }
    PixelSize LargestOfPresenter() const {
        const Presenter presenter = GetParam().presenter;
        return Largest(presenter == Presenter::Direct3D9    ? RendererType::D3D9
                       : presenter == Presenter::Direct3D11 ? RendererType::D3D11
                                                            : RendererType::Gdi);
    }
    // One more than either interface's textures can have.
    uint32_t BeyondAnyTexture() const {
        return std::max({asked.Direct3D9Largest().width, asked.Direct3D9Largest().height,
                         asked.Direct3D11Largest().width, asked.Direct3D11Largest().height}) +
               1;
    }

    // The largest side that Wine leaves a window.
    static uint32_t LargestWindowSide() {
        const tev::gfx::UniqueHandleOf<HWND, DestroyWindow> window(
            CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr));
        RECT rect = {};
        EXPECT_TRUE(SetWindowPos(window.get(), nullptr, 0, 0, INT32_MAX, 64, SWP_NOZORDER));
        EXPECT_TRUE(GetWindowRect(window.get(), &rect));
        return tev::gfx::Width(rect);
    }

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

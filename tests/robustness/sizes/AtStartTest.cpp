// The session, its monitors, the main window and the surfaces at start, with sizes that nothing can hold, on Wine's own
// libraries (no stand-ins), which take a size that no texture can have with success. A session or a surface that no
// texture of a Direct3D device can hold is refused by that device before it asks Wine for anything of that size, and
// the factory's chain goes on to the GDI renderer. Monitors whose windows no window can hold give way to one monitor
// that shows the whole session. What is legal, up to the largest sizes that Wine says it has, is still taken.
#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include "tests/robustness/sizes/SizedKinds.h"
#include "tests/robustness/sizes/WineSizes.h"
#include "tests/support/LogCapture.h"

namespace test {
namespace {

using WineApi = WineHooks::Api;

// What the process asks of Wine's devices: textures, back buffers and swap chains.
class AskedSizes : public WineHooks {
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

class SizesAtStart : public OnPlainWineOf<SizedKind> {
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

INSTANTIATE_TEST_SUITE_P(, SizesAtStart, testing::ValuesIn(kSizedKinds), testing::PrintToStringParamName());

TEST_P(SizesAtStart, ASessionThatNoTextureCanHoldEndsOnTheGdiRendererWithoutReachingWine) {
    const uint32_t beyond = BeyondAnyTexture();
    for (const PixelSize size : {PixelSize{beyond, 64}, PixelSize{64, beyond}}) {
        SCOPED_TRACE(testing::Message() << "a session of " << size);
        Session session(Sized(size), RendererType::Gdi);
        EXPECT_EQ(asked.TakeBeyond(), std::vector<PixelSize>{});
        for (const std::string& line : GetParam().refusals.session)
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

// The Direct3D 9 renderer's device draws on the main window, and so refuses one that is larger than any window can be,
// and takes one of the largest side. Wine makes a larger window when asked to, though SetWindowPos would not leave one
// so large.
TEST_P(SizesAtStart, AMainWindowLargerThanAnyWindowCanBeHasNoDirect3DDeviceOnIt) {
    const LONG side = static_cast<LONG>(LargestWindowSide());
    const auto beyond = static_cast<LONG>(SideBeyondAnyWindow());
    for (const RECT& place :
         {RECT{0, 0, beyond, 240}, RECT{0, 0, 320, beyond}, RECT{0, 0, side, 240}, RECT{0, 0, 320, side}}) {
        SCOPED_TRACE(testing::Message() << "a main window over " << place);
        const bool tooLarge = tev::gfx::Width(place) > side || tev::gfx::Height(place) > side;
        const std::string refusal = tooLarge ? GetParam().refusals.mainWindow : "";
        Session session(Sized({320, 240}, {{place, {0, 0, 320, 240}}}),
                        refusal.empty() ? GetParam().options.renderer : RendererType::Gdi);
        if (refusal.empty())
            EXPECT_FALSE(log.Has(lines::kD3D9Device));
        else
            EXPECT_TRUE(log.Has(refusal));
        EXPECT_EQ(asked.TakeBeyond(), std::vector<PixelSize>{});
        EXPECT_TRUE(DrawsAndReadsBack(session, session.Primary()));
        log.Clear();
    }
}

// Also after a layout whose windows no window can hold, which gives way to one monitor over the session: a session of
// the largest side is shown in one render window of its size.
TEST_P(SizesAtStart, ASessionThatNoWindowCanShowIsRefused) {
    // The render windows' sizes, or nothing for a session that does not start.
    const auto start = [&](PixelSize size,
                           std::vector<MonitorRects> monitors) -> std::optional<std::vector<PixelSize>> {
        try {
            const sample::Session session(Sized(size, std::move(monitors)));
            return RenderWindowSizes(session.host.MainWindow());
        } catch (const sample::Refusal&) {
            return std::nullopt;
        }
    };
    // A monitor of no width on the screen, which shows the whole session.
    const auto unplaceable = [](PixelSize size) {
        return std::vector<MonitorRects>{{{0, 0, 0, 64}, tev::gfx::RectFromSize(size.width, size.height)}};
    };
    const uint32_t side = LargestWindowSide();
    for (const PixelSize size : {PixelSize{side, 64}, PixelSize{64, side}}) {
        SCOPED_TRACE(testing::Message() << "a session of " << size);
        EXPECT_EQ(start(size, unplaceable(size)), std::vector<PixelSize>{size});
        EXPECT_TRUE(log.Has("GfxInitRenderer :: the 1 monitors of the layout cannot have windows."));
        EXPECT_FALSE(log.Has("invalid width or height"));
        log.Clear();
    }
    for (const PixelSize size : {PixelSize{side + 1, 64}, PixelSize{64, side + 1}}) {
        // The host's own monitor, which covers the session, or one of no width.
        for (const std::vector<MonitorRects>& monitors : {std::vector<MonitorRects>{}, unplaceable(size)}) {
            SCOPED_TRACE(testing::Message() << "a session of " << size << " on " << monitors.size() << " monitors");
            EXPECT_FALSE(start(size, monitors).has_value());
            EXPECT_TRUE(log.Has("GfxInitRenderer :: invalid width or height. width: " + std::to_string(size.width) +
                                ", height: " + std::to_string(size.height)));
            log.Clear();
        }
    }
    EXPECT_EQ(asked.TakeBeyond(), std::vector<PixelSize>{});
}

TEST_P(SizesAtStart, ASurfaceThatNoTextureCanHoldIsRefusedBeforeWineSeesIt) {
    const PixelSize largest = Largest(GetParam().options.renderer);
    Session session(GetParam().options);
    ASSERT_TRUE(DrawsAndReadsBack(session, session.Primary()));
    for (const PixelSize size :
         {PixelSize{largest.width + 1, 64}, PixelSize{64, largest.height + 1}, PixelSize{UINT32_MAX, 64},
          PixelSize{64, kNegativeSide}, PixelSize{0, 64}, PixelSize{64, 0}}) {
        SCOPED_TRACE(testing::Message() << "a surface of " << size);
        asked.TakeBeyond();
        tev::gfx::GfxSurface* const surface = session.Renderer().CreateSurface(1, size.width, size.height);
        EXPECT_EQ(asked.TakeBeyond(), std::vector<PixelSize>{});
        if (DrawsWithDirect3D()) {
            EXPECT_EQ(surface, nullptr);
            EXPECT_TRUE(log.Has(GetParam().refusals.surface));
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

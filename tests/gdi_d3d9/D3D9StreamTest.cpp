#include "tests/gdi_d3d9/SurfaceTesting.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/scenarios/Direct3D9Configurations.h"
#include "tests/support/stream/StreamChecks.h"

namespace test {
namespace {

using namespace tev::gfx;

struct Variant {
    const char* name;
    SessionOptions options;
    StreamProfile profile;
    standins::Api presentsBy;

    friend std::ostream& operator<<(std::ostream& out, const Variant& variant) { return out << variant.name; }
};

// Palettes stay with the surface, where GDI does not see them.
StreamProfile D3D9ByGdi() {
    StreamProfile profile = StreamProfile::D3D9();
    profile.formats = {ColorspaceMonochrome, Colorspace16bpp555, Colorspace16bpp565, ColorspaceRgb24, ColorspaceRgb32};
    profile.complexClips = profile.clipsCopies = true;
    return profile;
}

const Variant kVariants[] = {
    {"D3D9", {.renderer = RendererType::D3D9, .profile = 3}, StreamProfile::D3D9(), standins::Api::Direct3D9},
    {"D3D9ByGdi", DrawingByGdi({.renderer = RendererType::D3D9}), D3D9ByGdi(), standins::Api::Direct3D9},
    {"D3D9Hybrid",
     {.renderer = RendererType::D3D9Hybrid, .profile = 3},
     StreamProfile::D3D9(),
     standins::Api::Direct3D11},
    {"GdiOnD3D9", GdiPresentingThrough(PresentDeviceKind::D3D9), StreamProfile::Gdi(), standins::Api::Direct3D9},
    {"GdiOnD3D11", GdiPresentingThrough(PresentDeviceKind::D3D11Hybrid), StreamProfile::Gdi(),
     standins::Api::Direct3D11},
};

using Stream = testing::TestWithParam<Variant>;

TEST_P(Stream, ReadsBackAndShowsAsTheModelSays) {
    const auto& [name, options, profile, presentsBy] = GetParam();
    TestPlatform platform;
    Session session(options);
    EXPECT_TRUE(StreamReadsBack(session, profile, 1, 120));
    session.StopRenderer();
    EXPECT_EQ(session.host.VornFlags(), 0u);

    session.StartRenderer();
    ASSERT_EQ(session.Renderer().GetRendererType(), options.renderer);
    EXPECT_TRUE(StreamShows(session, profile, 2, 40));
    ASSERT_EQ(platform.SwapChains().size(), 1u);
    EXPECT_EQ(platform.SwapChains().front().api, presentsBy);
    const bool readsHostBitmap = options.renderer == RendererType::GdiHybrid && presentsBy == standins::Api::Direct3D9;
    EXPECT_EQ(session.host.VornFlags(), readsHostBitmap ? TevVornTable::kFlagD3D9Present : 0);
}

// A horizontal or vertical line reports bounds without area. In bypass nothing grows them.
TEST_P(Stream, LinesReachTheScreenAlsoFromASurfaceOfTheirOwn) {
    TestPlatform platform;
    SessionOptions options = GetParam().options;
    if (options.renderer == RendererType::D3D9Hybrid)
        options.profile = 2;
    Session session(options);
    const auto drawLines = [&](GfxSurface& surface, POINT shownAt) {
        Image expected = Noise(surface.GetWidth(), surface.GetHeight(), surface.GetSurfaceId());
        EXPECT_TRUE(DrawImage(surface, expected, 0, 0));
        EXPECT_EQ(session.EndFrame(), RenderResult::Done);
        // Several frames, since the first ones are presented whole.
        for (int at = 11; at < 60; at += 10) {
            const bool level = at % 20 == 11;
            const RECT pixels = level ? RectAt(5, at, 70, 1) : RectAt(at, 5, 1, 70);
            EXPECT_TRUE(
                DrawLine(surface, level ? _QWPathLine{{5, at}, {75, at}} : _QWPathLine{{at, 5}, {at, 75}}, 0xFFFFFF));
            EXPECT_EQ(session.EndFrame(), RenderResult::Done);
            expected.Fill(pixels, 0xFFFFFF);
            ASSERT_TRUE(ScreenShows(expected, shownAt)) << pixels << " of surface " << surface.GetSurfaceId();
        }
    };
    drawLines(session.Primary(), {});

    session.SetSeamless(true);
    const RECT place = RectAt(30, 20, 100, 90);
    GfxSurface& own = session.CreateSurface(1, 100, 90);
    own.SetTargetHandle(false, session.host.seamless.Open(place, place));
    drawLines(own, {place.left, place.top});
}

INSTANTIATE_TEST_SUITE_P(, Stream, testing::ValuesIn(kVariants), testing::PrintToStringParamName());

// Wine shares no textures, so the hybrid device does not start.
TEST(PlainWine, Profile3WithHardwareGivesAWorkingDirect3D9Renderer) {
    const LogCapture log;
    Session session({.renderer = RendererType::D3D11Hybrid, .profile = 3}, RendererType::D3D9);
    EXPECT_TRUE(log.Has("D3D11HybridPresentDevice::Init failed"));
    EXPECT_TRUE(StreamReadsBack(session, StreamProfile::D3D9(), 3, 60));
}

}  // namespace
}  // namespace test

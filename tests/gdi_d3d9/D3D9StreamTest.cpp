#include "tests/gdi_d3d9/SurfaceTesting.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/stream/StreamChecks.h"

namespace test {
namespace {

using namespace tev::gfx;

struct Variant {
    const char* name;
    SessionOptions options;
    StreamProfile profile;
    standins::Api presentsBy;
};

SessionOptions GdiPresentingBy(PresentDeviceKind kind) {
    return {.renderer = RendererType::GdiHybrid,
            .configure = [kind](VistrelContext& context) { context.SetPresentDevice(kind); }};
}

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
    {"GdiOnD3D9", GdiPresentingBy(PresentDeviceKind::D3D9), StreamProfile::Gdi(), standins::Api::Direct3D9},
    {"GdiOnD3D11", GdiPresentingBy(PresentDeviceKind::D3D11Hybrid), StreamProfile::Gdi(), standins::Api::Direct3D11},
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

INSTANTIATE_TEST_SUITE_P(, Stream, testing::ValuesIn(kVariants),
                         [](const auto& variant) { return variant.param.name; });

// Wine shares no textures, so the hybrid device does not start.
TEST(PlainWine, Profile3WithHardwareGivesAWorkingDirect3D9Renderer) {
    const LogCapture log;
    Session session({.renderer = RendererType::D3D11Hybrid, .profile = 3}, RendererType::D3D9);
    EXPECT_TRUE(log.Has("D3D11HybridPresentDevice::Init failed"));
    EXPECT_TRUE(StreamReadsBack(session, StreamProfile::D3D9(), 3, 60));
}

}  // namespace
}  // namespace test

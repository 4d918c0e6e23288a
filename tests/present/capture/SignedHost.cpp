// A host that the capture test runs in copies that sign-programs has signed in each of its ways, so that the loaded
// DLL checks the signature of a whole host program. The test has made the copies' folder the install folder and has
// trusted their authority; the copy says on its output why it failed.
#include <gtest/gtest.h>

#include "standins/capture/CaptureService.h"
#include "standins/capture/TrustService.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Session.h"
#include "tests/support/TestPlatform.h"

namespace {

using namespace tev::gfx;
using namespace test;

TEST(SignedHost, CapturesItsOwnWindow) {
    TestPlatform platform;
    const standins::TrustService trust;
    standins::CaptureService service;
    const LogCapture log;
    Session session({.renderer = RendererType::D3D11, .width = 64, .height = 48});
    const Image picture = Noise(64, 48, 3);
    ASSERT_TRUE(DrawImage(session.Primary(), picture, 0, 0));
    ASSERT_EQ(session.EndFrame(), RenderResult::Done);
    ASSERT_TRUE(ScreenShows(picture));

    Image captured(picture.width, picture.height);
    const _QWPoint origin = {};
    CaptureSize size = {picture.width, picture.height, ColorspaceRgb32};
    ASSERT_TRUE(session.Renderer().CaptureWindow(&origin, &size, reinterpret_cast<uint8_t*>(captured.pixels.data())))
        << log.Text();
    for (Pixel& pixel : captured.pixels)
        pixel &= sample::kRgbMask;
    EXPECT_TRUE(SameImage(captured, picture));
}

}  // namespace

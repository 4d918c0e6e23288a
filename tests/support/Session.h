#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "sample/Session.h"
#include "tests/support/Images.h"
#include "tests/support/Printers.h"

namespace test {

using sample::DrawFill;
using sample::DrawImage;
using sample::kSourceCopy;
using sample::SessionOptions;
using tev::gfx::RendererType;

// A session on the loaded DLL:
//
//     Session session({.renderer = RendererType::D3D9, .width = 200, .height = 100});
//     DrawImage(session.Primary(), picture, 0, 0);
//     EXPECT_EQ(session.EndFrame(), RenderResult::Done);
//     EXPECT_TRUE(SameImage(ReadBack(session.Primary()), picture));
//     EXPECT_TRUE(ScreenShows(picture));
//
// The test ends at once unless the renderer is of the expected type, by default the one asked for. It fails when, at
// the end, the DLL has not given back all that it borrowed.
class Session : public sample::Session {
public:
    explicit Session(const SessionOptions& options = {}, std::optional<RendererType> expected = {});
    ~Session();

    // Like ScreenShows, but answers repaint requests while it waits.
    testing::AssertionResult ShowsAfterRepaints(const Image& expected, POINT at = {}, int tolerance = 0);
};

// The whole picture of a surface, through a GfxBitmap of its own. A surface without dirty rectangles is left without.
Image ReadBack(tev::gfx::GfxSurface& surface);

}  // namespace test

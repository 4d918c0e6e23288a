/*
 * Adds checks to the sample session: which renderer came up, what the screen shows, and whether
 * all that was lent has come back. ReadBack serves the same tests by copying a surface into an
 * image.
 */
#include "tests/support/Session.h"

#include <stdexcept>

#include "sample/Screen.h"

namespace test {

Session::Session(const SessionOptions& options, std::optional<RendererType> expected) : sample::Session(options) {
    const RendererType wanted = expected.value_or(options.renderer);
    if (const RendererType type = Renderer().GetRendererType(); type != wanted)
        throw std::runtime_error(std::string("the renderer is ") + GetRendererTypeName(type) + ", not " +
                                 GetRendererTypeName(wanted));
}

Session::~Session() {
    // The counts below are final only after closing.
    Close();
    EXPECT_EQ(host.graphics.Lent(), sample::LentObjects{});
    EXPECT_EQ(host.TablesOnLoan(), 0);
    EXPECT_EQ(host.VornLockDepth(), 0);
}

testing::AssertionResult Session::ShowsAfterRepaints(const Image& expected, POINT at, int tolerance) {
    const RECT area = RectAt(at.x, at.y, expected.width, expected.height);
    return Eventually([&] {
               AnswerRepaints();
               return SameImage(sample::CaptureScreen(area), expected, tolerance);
           })
           << " (the screen at " << area << ')';
}

Image ReadBack(tev::gfx::GfxSurface& surface) {
    const sample::Owned<tev::gfx::GfxBitmap> bitmap(surface.CreateGfxBitmap());
    if (!bitmap)
        throw std::runtime_error("CreateGfxBitmap gave no bitmap");
    // Noted before the copy, so that only a surface that was clean at the start has its rectangles
    // cleared.
    const bool wasDirty = !surface.GetDirtyRects().empty();
    // The fill makes pixels that the copy leaves out stand out in a comparison.
    Image image(surface.GetWidth(), surface.GetHeight(), 0xBADBAD);
    EXPECT_TRUE(bitmap->CopyBitmap({}, nullptr, image.pixels.data(), image.Pitch(), true));
    if (!wasDirty)
        bitmap->ClearDirtyRects();
    surface.DeleteGfxBitmap(bitmap.get());
    // Bits outside the mask must not decide a comparison.
    for (Pixel& pixel : image.pixels)
        pixel &= sample::kRgbMask;
    return image;
}

}  // namespace test

/*
 * Draws through the function table of the sample host and compares what lands in its bitmaps with
 * images built in the test. The fixture gives each test a fresh host of 64 by 48 pixels, whose
 * tests draw on the screen or the shadow context and read the pixels back from the shadow's
 * bitmap. The last test does without the fixture: it makes its own graphics object and watches the
 * count of lent objects.
 */
#include <gtest/gtest.h>

#include "tests/support/GuardedBuffer.h"
#include "tests/support/Images.h"
#include "tests/support/LinkedHost.h"
#include "tests/support/Printers.h"

namespace test {
namespace {

class SampleHost : public testing::Test {
protected:
    static Image PixelsOf(const HostBitmap& bitmap) {
        Image image(bitmap.width, bitmap.height);
        // The pixels are copied in one run, so the bitmap must keep its rows without padding
        // between them.
        std::copy_n(static_cast<const Pixel*>(bitmap.bits), image.pixels.size(), image.pixels.begin());
        return image;
    }

    int32_t Draw(const Image& image) {
        const _QWBitmapInfo info = image.Info();
        return graph.GraphBlitDIB(screen, 0, 0, image.width, image.height, 0, 0, image.pixels.data(), &info, 0xCC);
    }

    // The host comes first because the members below it are initialized from it.
    LinkedHost host{{.width = 64, .height = 48}};
    const TevGraphTable& graph = host.tables.graph;
    HGDC* screen = host.graphics.Screen();
    HGDC* shadow = host.graphics.Shadow();
};

TEST_F(SampleHost, DrawingOnTheScreenContextLandsInTheShadowAndCanBeShownInAWindow) {
    const Image picture = Noise(64, 48, 1);
    ASSERT_EQ(Draw(picture), 0);
    EXPECT_TRUE(SameImage(PixelsOf(*shadow->bitmap), picture));
    EXPECT_TRUE(ScreenShows(Image(64, 48)));

    // Drawing has changed the shadow's bitmap alone so far; the pixels reach the screen when a
    // window copies them from the shadow's hdc.
    const HWND window = host.seamless.Open({0, 0, 64, 48}, RectAt(100, 70, 64, 48));
    ASSERT_TRUE(BitBlt(host.seamless.Find(window)->local->hdc, 0, 0, 64, 48, shadow->hdc, 0, 0, SRCCOPY));
    EXPECT_TRUE(ScreenShows(picture, {100, 70}));
}

TEST_F(SampleHost, TheDrawingStateFollowsAContextIntoASwappedHdc) {
    const RECT clip = {2, 3, 90, 9};
    HostRegion* region = nullptr;
    HostBrush* brush = nullptr;
    graph.GraphCreateRgnFromRects(1, &clip, &region);
    graph.GraphCreateSolidBrush(ColorOf(0x123456), &brush);
    graph.GraphSelectClipRgn(shadow, region);
    graph.GraphSelectBrush(shadow, brush);
    // Both objects go before anything is drawn, so the fill below comes out right only if the
    // selection outlives them.
    graph.GraphDeleteRgn(&region);
    graph.GraphDeleteBrush(&brush);

    Image expected(100, 10);
    sample::DeviceContext other(sample::Area::Of(expected.Bounds()));
    const RECT all = expected.Bounds();
    std::swap(shadow->hdc, other.hdc);
    EXPECT_EQ(graph.GraphFillRect(shadow, &all), 0);
    // Swapped back before the checks and before the other context ends, so that each has its own
    // hdc again.
    std::swap(shadow->hdc, other.hdc);

    // The fill asked for all 100 by 10 pixels, but the clip leaves 88 by 6 of them: columns 2 to
    // 89 and rows 3 to 8.
    expected.Fill(clip, 0x123456);
    EXPECT_TRUE(SameImage(PixelsOf(*other.bitmap), expected));
    EXPECT_TRUE(SameImage(PixelsOf(*shadow->bitmap), Image(64, 48)));
}

TEST_F(SampleHost, ArgumentsAtTheEndsOfTheirRangesStayInsideTheBuffers) {
    // Just the 256 bytes of an 8 by 8 picture with four bytes a pixel, so a read past the picture
    // is a read past the buffer.
    const GuardedBuffer bits(8 * 8 * 4);
    const _QWBitmapInfo info = {8, 8, ColorspaceRgb32};
    const int32_t values[] = {INT32_MIN, -5, 0, 7, INT32_MAX};
    for (const int32_t at : values) {
        for (const int32_t size : values) {
            for (const int32_t from : values) {
                const RECT rect = {at, from, size, size};
                const _QWGradientVertex vertices[] = {{at, at}, {size, from}};
                // An odd value becomes index 1 and zero stays, but INT32_MIN becomes 2147483648,
                // far beyond the two vertices.
                const ULONG mesh[] = {0, static_cast<ULONG>(from & 1 ? 1 : from)};
                EXPECT_EQ(graph.GraphBlitDIB(screen, at, at, size, size, from, from, bits.data(), &info, 0x66), 0);
                EXPECT_EQ(graph.GraphBitBlt(screen, at, at, size, size, screen, from, from, 0xCC, nullptr), 0);
                EXPECT_EQ(graph.GraphFillRect(screen, &rect), 0);
                graph.GraphLineTo(screen, at, from);
                graph.GraphGradientFill(screen, vertices, 2, mesh, 1, GRADIENT_FILL_RECT_H);
            }
        }
    }
    for (const _QWBitmapInfo bad : {_QWBitmapInfo{UINT32_MAX, 1, ColorspaceRgb32}, {8, 8, ColorspaceYuv420}})
        EXPECT_NE(graph.GraphBlitDIB(screen, 0, 0, 8, 8, 0, 0, bits.data(), &bad, 0xCC), 0);

    const Image picture = Noise(64, 48, 2);
    ASSERT_EQ(Draw(picture), 0);
    EXPECT_TRUE(SameImage(PixelsOf(*shadow->bitmap), picture));
}

TEST(SampleGraphics, CountsWhatIsOnLoanAndUsesOfStaleHandles) {
    sample::Graphics graphics(16, 16, ColorspaceRgb24);
    const TevGraphTable graph = graphics.Table();
    HostRegion* unavailable = nullptr;
    RECT box = {};
    // The source starts at column 12 of 16, so just four of its eight columns exist. The other
    // four have no pixels to give, and the region names where they would have landed: columns 4 to
    // 7.
    ASSERT_EQ(graph.GraphBitBlt(graphics.Screen(), 0, 0, 8, 8, graphics.Screen(), 12, 0, 0xCC, &unavailable), 0);
    ASSERT_EQ(graph.GraphGetRgnBox(unavailable, &box), 0);
    EXPECT_EQ(box, (RECT{4, 0, 8, 8}));
    EXPECT_EQ(graphics.Lent(), sample::LentObjects{.regions = 1});

    // Deleting clears the pointer that it is given, so a copy is needed to try the same handle
    // twice.
    HostRegion* stale = unavailable;
    EXPECT_EQ(graph.GraphDeleteRgn(&unavailable), 0);
    EXPECT_EQ(unavailable, nullptr);
    EXPECT_NE(graph.GraphDeleteRgn(&stale), 0);
    EXPECT_EQ(graphics.Lent(), sample::LentObjects{.staleUses = 1});
}

}  // namespace
}  // namespace test

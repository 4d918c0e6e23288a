/*
 * Makes test pictures and compares them with what was drawn or is on the screen. ScreenShows()
 * captures the screen afresh for each try that Eventually() makes, and SameImage() judges each
 * capture. Failures carry the count, the bounds and the first differing pixel.
 */
#include "tests/support/Images.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "sample/Png.h"
#include "sample/Screen.h"
#include "tests/support/Printers.h"

namespace test {
namespace {

// Compares the three low bytes one by one. The tolerance is inclusive: 0x10 and 0x12 match at 2
// but differ at 1.
bool Differ(Pixel a, Pixel b, int tolerance) {
    for (const int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > tolerance)
            return true;
    }
    return false;
}

std::string Describe(int x, int y, Pixel actual, Pixel expected) {
    char text[80];
    std::snprintf(text, sizeof(text), "(%d, %d) is %06X, not %06X", x, y, actual & sample::kRgbMask,
                  expected & sample::kRgbMask);
    return text;
}

void KeepMismatch(const Image& actual, const Image& expected) {
    // The file names are fixed, so each mismatch overwrites the last. Under Eventually() a failed
    // try writes them even if a later one succeeds.
    if (const char* folder = std::getenv("VISTREL_MISMATCH_FOLDER")) {
        EXPECT_TRUE(sample::WritePng(actual, std::filesystem::path(folder) / "actual.png"));
        EXPECT_TRUE(sample::WritePng(expected, std::filesystem::path(folder) / "expected.png"));
    }
}

}  // namespace

// The same seed gives the same picture, so a failure can be repeated. The mask clears the bits
// outside the colour.
Image Noise(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    Image image(width, height);
    for (Pixel& pixel : image.pixels)
        pixel = random() & sample::kRgbMask;
    return image;
}

Image Doubled(const Image& picture) {
    Image large(picture.width * 2, picture.height * 2);
    for (int y = 0; y < large.height; ++y) {
        for (int x = 0; x < large.width; ++x)
            large.At(x, y) = picture.At(x / 2, y / 2);
    }
    return large;
}

testing::AssertionResult SameImage(const Image& actual, const Image& expected, int tolerance) {
    if (actual.width != expected.width || actual.height != expected.height)
        return testing::AssertionFailure() << "the image is " << actual.Bounds() << ", not " << expected.Bounds();

    size_t count = 0;
    // Starts inside out, so that the first differing pixel sets all four edges.
    RECT box = {INT32_MAX, INT32_MAX, 0, 0};
    std::string first;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (actual.At(x, y) == expected.At(x, y) || !Differ(actual.At(x, y), expected.At(x, y), tolerance))
                continue;
            if (count++ == 0)
                first = Describe(x, y, actual.At(x, y), expected.At(x, y));
            // Both corners go in because right and bottom are exclusive: a lone mismatch at (3, 4)
            // gives a box from (3, 4) to (4, 5).
            tev::gfx::ExtendRectToPoint(box, x, y);
            tev::gfx::ExtendRectToPoint(box, x + 1, y + 1);
        }
    }
    if (count == 0)
        return testing::AssertionSuccess();
    KeepMismatch(actual, expected);
    return testing::AssertionFailure() << count << " of " << actual.pixels.size() << " pixels differ, within " << box
                                       << "; " << first;
}

testing::AssertionResult Eventually(const std::function<testing::AssertionResult()>& check) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(8);
    for (;; Sleep(5)) {
        // Read before the check, so the final try begins after the deadline, however long the
        // earlier ones took.
        const bool last = Clock::now() > deadline;
        if (testing::AssertionResult result = check(); result || last)
            return result;
    }
}

testing::AssertionResult ScreenShows(const Image& expected, POINT at, int tolerance) {
    const RECT area = RectAt(at.x, at.y, expected.width, expected.height);
    return Eventually([&] { return SameImage(sample::CaptureScreen(area), expected, tolerance); })
           << " (the screen at " << area << ')';
}

}  // namespace test

#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "sample/Image.h"

namespace test {

using sample::ColorOf;
using sample::Image;
using sample::Pixel;
using sample::PixelOf;
using sample::RectAt;

// Random pixels: any shift, and any stale part, shows.
Image Noise(int width, int height, uint32_t seed);

// Each pixel of the picture as two by two, which is what every filter that picks the nearest one makes of it.
Image Doubled(const Image& picture);

// No channel may differ by more than the tolerance; the fourth byte is not looked at. A failure tells how many pixels
// differ and where. With VISTREL_MISMATCH_FOLDER set, both images are written there.
testing::AssertionResult SameImage(const Image& actual, const Image& expected, int tolerance = 0);

// Tries again and again, for some seconds at most; the result is that of the last try.
testing::AssertionResult Eventually(const std::function<testing::AssertionResult()>& check);

// The screen comes to show the image, with its top left corner at `at`.
testing::AssertionResult ScreenShows(const Image& expected, POINT at = {}, int tolerance = 0);

}  // namespace test

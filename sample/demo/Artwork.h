// The pictures of the demo, worked out rather than stored.
#pragma once

#include "sample/Image.h"

namespace demo {

using sample::Image;
using sample::Pixel;

// `share` of `to`, from 0 to 1.
Pixel Mix(Pixel from, Pixel to, double share);

// Mountains at dusk.
Image Wallpaper(int width, int height);

// A Julia set.
Image Fractal(int width, int height);

// Drops that circle and merge. The motion repeats when `time` has gone from 0 to 1.
Image LavaLamp(int width, int height, double time);

}  // namespace demo

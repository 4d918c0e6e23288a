/*
 * Computes each picture pixel by pixel from formulas. Paint asks a function for the colour at
 * every position, and those functions turn a number into a colour with Ramp, which blends
 * neighbours through Mix. Wallpaper then lays its ridges over the painted sky.
 */
#include "sample/demo/Artwork.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <span>

namespace demo {
namespace {

// The colours lie at even distances from 0 to 1.
Pixel Ramp(std::span<const Pixel> colors, double position) {
    // Needs at least two colours. With five, position 0.6 scales to 2.4 and gives 0.4 of the way
    // from colour 2 to colour 3. Position 1 scales to 4, but the index stops at 3 with a share of
    // 1, so nothing past the end is read.
    const double scaled = std::clamp(position, 0.0, 1.0) * (colors.size() - 1);
    const size_t index = std::min<size_t>(scaled, colors.size() - 2);
    return Mix(colors[index], colors[index + 1], scaled - index);
}

Image Paint(int width, int height, const auto& colorAt) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.At(x, y) = colorAt(x, y);
    }
    return image;
}

// From -1 to 1, with sharp peaks.
double Skyline(double x, double seed) {
    double sum = 0;
    // Adds five waves, with frequencies from 1 to about 22, each weaker in proportion to its
    // frequency. The absolute value of the sine has a corner at each zero, and that makes the
    // peaks.
    for (double frequency = 1; frequency < 40; frequency *= 2.17)
        sum += (0.55 - std::abs(std::sin(x * frequency + seed * (frequency + 3)))) / frequency;
    return sum;
}

}  // namespace

Pixel Mix(Pixel from, Pixel to, double share) {
    const _QWColor a = sample::ColorOf(from);
    const _QWColor b = sample::ColorOf(to);
    const auto channel = [&](int first, int second) {
        // Clamping lets callers pass shares outside the range, and adding 0.5 rounds: a quarter of
        // the way from 10 to 20 is 12.5, which gives 13.
        return static_cast<uint32_t>(first + (second - first) * std::clamp(share, 0.0, 1.0) + 0.5);
    };
    return sample::PixelOf(channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue));
}

Image Wallpaper(int width, int height) {
    constexpr Pixel kSky[] = {0x141A3C, 0x2B2B66, 0x6A3F86, 0xD0677F, 0xFFB27A};
    constexpr Pixel kRidges[] = {0xA85B86, 0x7A4579, 0x4D3166, 0x27204A};
    Image image = Paint(width, height, [&](int x, int y) {
        const double fromSun = std::hypot(x - 0.54 * width, y - 0.655 * height);
        // The share is the sun's radius less the distance from its centre, so only a rim one pixel
        // wide is blended. At height 400 the radius is 30, and a distance of 29.25 gives 0.75.
        return Mix(Ramp(kSky, y / (0.74 * height)), 0xFFEBC2, 0.075 * height - fromSun);
    });
    // Each ridge starts from a lower base line than the one before, so the later ones cover the
    // earlier.
    for (size_t ridge = 0; ridge < std::size(kRidges); ++ridge) {
        for (int x = 0; x < width; ++x) {
            const double top = height * (0.71 + 0.058 * ridge - 0.06 * Skyline((6.5 - ridge) * x / width, ridge + 1.3));
            // The first row is blended by how much of it the ridge covers: a top of 100.3 gives
            // row 100 a share of 0.7, and row 101 gets 1.7, which Mix clamps to 1.
            for (int y = static_cast<int>(top); y < height; ++y)
                image.At(x, y) = Mix(image.At(x, y), kRidges[ridge], y + 1 - top);
        }
    }
    return image;
}

Image Fractal(int width, int height) {
    constexpr Pixel kColors[] = {0x0B1230, 0x14508C, 0x27B4C4, 0xF4F1DE, 0xF6A94A, 0xB4432F, 0x2A1030};
    constexpr int kSteps = 260;
    const auto shade = [&](double x, double y) {
        // Dividing by the width makes the picture span 3.1 units at any size. std::norm is the
        // squared length, so the loop stops at a length of 4.
        std::complex<double> z = std::complex(x - width / 2.0, y - height / 2.0) * (3.1 / width);
        int step = 0;
        for (; step < kSteps && std::norm(z) < 16; ++step)
            z = z * z + std::complex(-0.79, 0.15);
        // Up to 6 steps give the first colour, 71 steps the middle one, and 136 or more the last.
        return Ramp(kColors, std::max(step - 6.0, 0.0) / 130);
    };
    return Paint(width, height, [&](int x, int y) {
        // Averages four samples half a pixel apart to smooth the edges.
        return Mix(Mix(shade(x, y), shade(x + 0.5, y), 0.5), Mix(shade(x, y + 0.5), shade(x + 0.5, y + 0.5), 0.5), 0.5);
    });
}

Image LavaLamp(int width, int height, double time) {
    constexpr Pixel kColors[] = {0x120A2E, 0x2A1260, 0x7A1C86, 0xFF5A6E, 0xFF9A56, 0xFFC56A, 0xFFE9A8};
    const double angle = 2 * std::numbers::pi * time;
    std::vector<std::complex<double>> drops;
    for (int i = 0; i < 5; ++i) {
        // The angle is multiplied only by 1 or 2, so every drop is back at its start after a full
        // turn.
        drops.emplace_back(width * (0.5 + 0.36 * std::sin(angle + 1.4 * i)),
                           height * (0.5 + 0.28 * std::cos(angle * (1 + i % 2) + 2.3 * i)));
    }
    return Paint(width, height, [&](int x, int y) {
        // Each drop adds less with the square of its distance, and the 1 in the divisor prevents a
        // division by zero at its centre.
        double field = 0;
        for (const std::complex<double> drop : drops)
            field += 0.022 * height * height / (std::norm(drop - std::complex<double>(x, y)) + 1);
        // Squeezes any field into the range from 0 to just under 1; a field of 1 lands at 0.5.
        return Ramp(kColors, field * field / (1 + field * field));
    });
}

}  // namespace demo

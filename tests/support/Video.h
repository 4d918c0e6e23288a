// For tests that decode through the stand-in decoder library.
#pragma once

#include <gtest/gtest.h>

#include <random>

#include "sample/Image.h"
#include "standins/kelvor/Control.h"
#include "standins/kelvor/Frame.h"
#include "vistrel/GfxDecoder.h"

namespace test {

// Only the size of `destination` counts, not its position. The same seed gives the same picture,
// as the standard fixes the output of mt19937.
inline kelvor::Frame NoiseFrame(_Colorspace format, const RECT& destination, uint32_t seed) {
    kelvor::Frame frame(format, destination.right - destination.left, destination.bottom - destination.top);
    std::mt19937 random(seed);
    for (uint32_t y = 0; y < frame.Height(); ++y) {
        for (uint32_t x = 0; x < frame.Width(); ++x) {
            const uint32_t bits = random();
            // One draw serves a pixel and its top byte is dropped: 0x11223344 gives 0x44, 0x33,
            // 0x22.
            frame.Set(x, y, {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16)});
        }
    }
    return frame;
}

// By the equations; what is decoded may differ by kVideoTolerance.
inline sample::Image ImageOf(const kelvor::Frame& frame) {
    sample::Image image(frame.Width(), frame.Height());
    image.pixels = frame.Pixels();
    return image;
}

constexpr int kVideoTolerance = 1;

// A buffer must come exactly when the decoder reports success. A mismatch fails the test but does
// not stop it, so the caller still has to expect null.
inline tev::gfx::IDecodeBuffer* Decode(tev::gfx::GfxDecoder& decoder, const kelvor::Frame& frame) {
    bool decoded = false;
    tev::gfx::IDecodeBuffer* const buffer =
        decoder.Decode(frame.Bitstream(), frame.Size(), 1, &decoded, 0, true, &decoded);
    EXPECT_EQ(decoded, buffer != nullptr);
    return buffer;
}

}  // namespace test

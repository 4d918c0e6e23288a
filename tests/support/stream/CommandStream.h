#pragma once

#include <random>

#include "tests/support/stream/Commands.h"
#include "tests/support/stream/StreamProfile.h"

namespace test {

// An endless row of honest commands, the same for the same seed, over surfaces of the given sizes (by id).
class CommandStream {
public:
    CommandStream(const StreamProfile& profile, const std::vector<SIZE>& sizes, uint32_t seed)
        : profile_(profile), sizes_(sizes), random_(seed) {}

    // Gives every surface a palette, a brush, text colours and a picture.
    std::vector<command::Command> Opening();
    command::Command Next();

private:
    command::Action Make(StreamProfile::Kind kind, uint32_t surface);

    int Between(int lowest, int highest) { return lowest + static_cast<int>(random_() % (highest - lowest + 1)); }
    bool OneIn(int n) { return random_() % n == 0; }
    uint8_t Byte() { return static_cast<uint8_t>(random_()); }
    auto OneOf(const auto& choices) { return choices[random_() % std::size(choices)]; }

    _QWColor Color();
    uint8_t SourceRop(bool any);
    // Always meets the surface; with `overhang` it now and then reaches outside.
    POINT Place(SIZE what, SIZE within, bool overhang = true);
    RECT Rect(SIZE within, bool overhang, SIZE most = {120, 90});
    command::Bits MakeBits(_Colorspace format, SIZE size, bool anyPitch);
    command::Pen MakePen();

    command::SetPalette MakePalette(int first, int count);
    command::SetClip MakeClip(SIZE surface);
    command::Scroll MakeScroll(SIZE surface);
    command::BlitBitmap MakeBlitBitmap(SIZE surface);
    command::BlitSurface MakeBlitSurface(uint32_t surface, bool fromItself = false);
    command::Video MakeVideo(SIZE surface);
    command::RenderPicture MakePicture(SIZE surface);
    command::Text MakeText(SIZE surface);
    command::Text::Glyph MakeGlyph(SIZE size);
    command::Lines MakeLines(SIZE surface);
    command::Strokes MakeStrokes(SIZE surface);
    command::Gradient MakeGradient(SIZE surface);

    StreamProfile profile_;
    std::vector<SIZE> sizes_;
    std::mt19937 random_;
    _QWColor lastColor_ = sample::ColorOf(0);
};

}  // namespace test

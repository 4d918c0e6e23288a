#pragma once

#include <vector>

#include "vistrel/Types.h"

namespace test {

// What a renderer carries out, and so what a stream may ask of it and what the model makes of that.
struct StreamProfile {
    enum class Kind {
        Palette,
        Clip,
        SolidBrush,
        PatternBrush,
        TextStyle,
        Fill,
        Scroll,
        BlitBitmap,
        BlitSurface,
        BlitBrush,
        Picture,
        Text,
        Lines,
        Strokes,
        Gradient,
        Blend,
        SavingBlit,
        Video,  // needs the decoder library
    };

    std::vector<Kind> kinds;  // name one twice to have it twice as often
    std::vector<_Colorspace> formats;
    bool blitRops = false;       // blits use any ROP3, not only the plain copy
    bool scrollRops = false;     // likewise scrolls
    bool complexClips = false;   // else one rectangle at most
    bool indexedColors = false;  // colours may be palette indices
    bool clipsCopies = false;    // else the clip region does not hold for plain copies of colour pixels
    int tolerance = 0;

    static StreamProfile Gdi();
    static StreamProfile D3D9();
    static StreamProfile D3D11();
    // With saved rectangles, video and, unless the picture is to bypass the LVB, blends.
    static StreamProfile D3D11Whole(bool bypass);
};

}  // namespace test

#pragma once

#include <string_view>

#include "sample/Image.h"
#include "sample/demo/Font.h"
#include "vistrel/GfxSurface.h"

namespace demo {

// The colour of a box: plain, or a gradient from left to right or from top to bottom.
struct Shade {
    sample::Pixel from;
    sample::Pixel to = from;
    bool vertical = false;
};

// A line of text, centred between the top and the bottom of its box.
struct Label {
    int indent;
    std::wstring_view text;
    Font& font;
    sample::Pixel color;
};

// Turns what a server wants to show into drawing commands, and throws when one is refused. The Direct3D 11 surface
// carries out neither text nor gradients, so for it they travel as bitmaps.
class Canvas {
public:
    explicit Canvas(tev::gfx::GfxSurface& surface) : surface_(surface) {}

    void Box(const RECT& box, const Shade& shade, std::initializer_list<Label> labels = {});
    void Picture(const sample::Image& image, int x, int y);
    void Copy(const Canvas& source, const RECT& from, int x, int y);
    void Move(const RECT& from, int dx, int dy);

private:
    void Gradient(const RECT& box, const Shade& shade);
    void Text(const RECT& box, const Label& label);

    tev::gfx::GfxSurface& surface_;
};

void Require(bool done, const char* step);

}  // namespace demo

// The drawing commands as plain values, which can be handed to a surface and to the model alike.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sample/Image.h"
#include "standins/kelvor/Frame.h"
#include "vistrel/GfxRenderer.h"

namespace test::command {

struct Bits {
    _Colorspace format;
    int width;
    int height;
    uint32_t pitch;
    std::vector<uint8_t> bytes;
    std::array<_QWColor, 2> colors;  // of a monochrome bitmap
};

// Changes the palette and realizes it.
struct SetPalette {
    uint8_t first;
    std::vector<_QWPaletteEntry> entries;
};

// No rectangle removes the clip; one is a simple region.
struct SetClip {
    std::vector<RECT> rects;
};

struct SetSolidBrush {
    _QWColor color;
};

struct SetPatternBrush {
    Bits pattern;
    POINT origin;
};

struct SetTextStyle {
    bool toggleMode;
    _QWColor color;
    _QWColor background;
};

struct Fill {
    RECT rect;
    std::optional<_QWColor> color;
    bool clipped;
};

struct Scroll {
    RECT from;
    POINT to;
    uint8_t rop3;
};

struct BlitBitmap {
    Bits source;
    std::optional<RECT> from;
    POINT to;
    uint8_t rop3;
};

struct BlitSurface {
    uint32_t source;
    RECT from;
    POINT to;
    uint8_t rop3;
    bool blend = false;
    bool save = false;
};

// A ROP3 without a source.
struct BlitBrush {
    RECT rect;
    uint8_t rop3;
};

// GfxSurface::Render of a system-memory buffer.
struct RenderPicture {
    Bits source;
    RECT from;
    POINT to;
};

// One frame, through a GPU decoder of its own.
struct Video {
    kelvor::Frame frame;
    RECT rect;
    bool hardware;
};

struct Text {
    struct Glyph {
        Bits shape;
        POINT offset;
        POINT advance;
    };

    RECT box;
    POINT pen;
    std::vector<Glyph> glyphs;
};

struct Pen {
    std::optional<_QWColor> color;
    std::optional<uint8_t> mixModeIndex;
};

struct Lines {
    Pen pen;
    std::vector<_QWPathLine> lines;
};

struct Strokes {
    struct Segment {
        uint8_t turn;
        std::vector<_QWPathStep> steps;
    };

    Pen pen;
    POINT start;
    std::vector<Segment> segments;
};

// Each channel changes by a whole number from one pixel to the next, so that no rounding is left to the platform.
struct Gradient {
    RECT rect;
    bool vertical;
    std::array<int, 3> start;  // red, green, blue
    std::array<int, 3> step;
};

using Action = std::variant<SetPalette, SetClip, SetSolidBrush, SetPatternBrush, SetTextStyle, Fill, Scroll, BlitBitmap,
                            BlitSurface, BlitBrush, RenderPicture, Text, Lines, Strokes, Gradient, Video>;

struct Command {
    uint32_t surface;
    Action action;
};

// `surfaces` is indexed by id. Only video needs the renderer.
bool Perform(const Command& command, const std::vector<tev::gfx::GfxSurface*>& surfaces,
             tev::gfx::GfxRenderer* renderer = nullptr);
std::string Describe(const Command& command);

}  // namespace test::command

/*
 * Works out what a surface should show after a row of commands, one pixel at a time. Each command
 * type has an overload that stores state for later commands, draws, or does both. Bitmaps are
 * first unpacked into an Image, and drawing ends in Paint, which applies the clip and keeps the
 * record of saved pixels. Since palette, clip, brush and pen carry over, commands must be applied
 * in the order the real surface gets them.
 */
#include "tests/support/stream/Model.h"

#include <cmath>
#include <cstring>

namespace test {
namespace {

using namespace command;
using sample::Image;
using sample::Pixel;
using sample::PixelOf;

// Rows 2, 3, 6 and 7 of the truth table, where the source bit is set: the result is the source.
constexpr uint8_t kPlainCopy = 0xCC;
constexpr Pixel kAlpha = 0xFF000000;

bool Holds(const RECT& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Bit (4 x pattern + 2 x source + destination) of the code is the result for those three bits.
Pixel ApplyRop3(uint8_t code, Pixel pattern, Pixel source, Pixel destination) {
    // All bits of a pixel are worked out at once. Code 0x5A has rows 1, 3, 4 and 6, which is
    // pattern XOR destination. The mask leaves only colour, so Blit adds the alpha itself.
    Pixel result = 0;
    for (int row = 0; row < 8; ++row) {
        if (code >> row & 1)
            result |=
                (row & 4 ? pattern : ~pattern) & (row & 2 ? source : ~source) & (row & 1 ? destination : ~destination);
    }
    return result & sample::kRgbMask;
}

// Less one, a ROP2 code is a truth table of the same kind over pen and destination.
Pixel ApplyRop2(int code, Pixel pen, Pixel destination) {
    // With pattern 0 only rows 0 to 3 can match. R2_COPYPEN is 13, and 12 has rows 2 and 3, which
    // gives the pen.
    return ApplyRop3(code - 1, 0, pen, destination);
}

// The upper colour is not premultiplied, and the lower pixel keeps its alpha. With alpha 128, 200
// over 100 gives 150.
Pixel Blend(Pixel over, Pixel under) {
    const double weight = (over >> 24) / 255.0;
    Pixel result = under & kAlpha;
    for (const int shift : {0, 8, 16})
        result |= std::lround((over >> shift & 0xFF) * weight + (under >> shift & 0xFF) * (1 - weight)) << shift;
    return result;
}

// Repeats the top bits at the bottom so that full stays full: 5-bit 31 becomes 255, and 16 becomes
// 128 | 4 = 132.
uint32_t Widen(uint32_t word, int shift, int bits) {
    const uint32_t value = word >> shift & ((1 << bits) - 1);
    return value << (8 - bits) | value >> (2 * bits - 8);
}

bool BitAt(const Bits& bits, int x, int y) {
    return bits.bytes[y * bits.pitch + x / 8] >> (7 - x % 8) & 1;
}

// % keeps the sign, so -3 % 8 is -3; this gives 5, as needed left of or above a pattern's origin.
int Modulo(int value, int divisor) {
    return (value % divisor + divisor) % divisor;
}

// Anticlockwise from east; y grows downward.
constexpr POINT kCompass[] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// Each point of the compass has two directions, and each of them side-steps toward one neighbouring point.
POINT StepOf(int direction) {
    return kCompass[(direction + 1) / 2 % 8];
}

// An even direction leans to the next point anticlockwise, an odd one clockwise. Directions 0 and
// 15 both go east, but 0 side-steps up and 15 down.
POINT SideStepOf(int direction) {
    const POINT step = StepOf(direction);
    const POINT neighbour = kCompass[((direction + 1) / 2 + (direction % 2 ? 7 : 1)) % 8];
    return {neighbour.x - step.x, neighbour.y - step.y};
}

}  // namespace

// An index is looked up on use, so a palette change also alters solid brushes and pens set before
// it.
Pixel ModelSurface::Resolve(_QWColor color) const {
    return color.kind == _QWColorKind::PaletteIndex ? palette_[color.red] : PixelOf(color.red, color.green, color.blue);
}

Pixel ModelSurface::PixelAt(const Bits& bits, int x, int y) const {
    // Only the pixel's own bytes are copied, so the last 3-byte pixel does not read past the
    // buffer. The first byte becomes the lowest.
    const auto read = [&](int size) {
        uint32_t value = 0;
        std::memcpy(&value, &bits.bytes[y * bits.pitch + x * size], size);
        return value;
    };
    switch (bits.format) {
        case ColorspaceMonochrome:
            return Resolve(bits.colors[BitAt(bits, x, y)]);
        case Colorspace8bppPalette:
            return palette_[read(1)];
        case Colorspace16bpp555:
            return PixelOf(Widen(read(2), 10, 5), Widen(read(2), 5, 5), Widen(read(2), 0, 5));
        case Colorspace16bpp565:
            return PixelOf(Widen(read(2), 11, 5), Widen(read(2), 5, 6), Widen(read(2), 0, 5));
        case ColorspaceRgb24:
            return read(3);
        default:
            return read(4);
    }
}

Image ModelSurface::Unpack(const Bits& bits) const {
    Image image(bits.width, bits.height);
    for (int y = 0; y < bits.height; ++y) {
        for (int x = 0; x < bits.width; ++x)
            image.At(x, y) = PixelAt(bits, x, y) | (bits.format == ColorspaceRgb32 ? 0 : kAlpha);
    }
    return image;
}

Pixel ModelSurface::BrushAt(int x, int y) const {
    if (!pattern_)
        return Resolve(brushColor_);
    return pattern_->At(Modulo(x - patternOrigin_.x, pattern_->width), Modulo(y - patternOrigin_.y, pattern_->height));
}

bool ModelSurface::Clips(uint8_t rop3) const {
    return profile_.clipsCopies || rop3 != kPlainCopy;
}

void ModelSurface::Paint(const RECT& rect, bool clipped, const std::function<Pixel(int, int, Pixel)>& next) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const auto holdsPixel = [&](const RECT& part) { return Holds(part, x, y); };
            // An empty clip means no clip and must be tested first, as none_of over no rectangles
            // is true and would drop the pixel.
            if (!picture.Contains(x, y) || (clipped && !clip_.empty() && std::ranges::none_of(clip_, holdsPixel)))
                continue;
            // emplace keeps an entry that is already there, so repeated saving blits leave the
            // oldest pixel on record. Other drawing removes it. This must precede the write below,
            // which loses the old value.
            if (saving_)
                saved_.emplace(std::pair(x, y), picture.At(x, y));
            else
                saved_.erase({x, y});
            picture.At(x, y) = next(x, y, picture.At(x, y));
        }
    }
}

// Draws only the part of `from` inside the source. With from.left -5 and to.x 10 the shift is 15,
// so drawing starts at x 15 and 10 to 14 stay as they are. The source must not be `picture`
// itself, which changes meanwhile.
void ModelSurface::Transfer(const Image& source, const RECT& from, POINT to, bool clipped, const Mix& mix) {
    const POINT shift = {to.x - from.left, to.y - from.top};
    const RECT reached = {std::max(from.left, 0L) + shift.x, std::max(from.top, 0L) + shift.y,
                          std::min<LONG>(from.right, source.width) + shift.x,
                          std::min<LONG>(from.bottom, source.height) + shift.y};
    Paint(reached, clipped,
          [&](int x, int y, Pixel old) { return mix(x, y, source.At(x - shift.x, y - shift.y), old); });
}

void ModelSurface::Blit(const Image& source, const RECT& from, POINT to, uint8_t rop3, bool clipped) {
    Transfer(source, from, to, clipped, [&](int x, int y, Pixel pixel, Pixel old) {
        return ApplyRop3(rop3, BrushAt(x, y), pixel, old) | (pixel & kAlpha);
    });
}

void ModelSurface::TakePen(const Pen& pen) {
    penColor_ = pen.color.value_or(penColor_);
    // Brings the index into 1 to 16: 0 becomes 16 and 17 becomes 1.
    if (pen.mixModeIndex)
        mixMode_ = Modulo(*pen.mixModeIndex - 1, 16) + 1;
}

// The nearest pixel at each step along the longer axis, without the last one.
void ModelSurface::DrawLine(POINT from, POINT to) {
    // (0, 0) to (4, 2) gives (0, 0), (1, 1), (2, 1) and (3, 2), as lround takes halves away from
    // zero. Equal ends give no steps, so nothing is divided by 0.
    const int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
    for (int i = 0; i < steps; ++i) {
        const int x = from.x + std::lround(static_cast<double>(to.x - from.x) * i / steps);
        const int y = from.y + std::lround(static_cast<double>(to.y - from.y) * i / steps);
        Paint(sample::RectAt(x, y, 1, 1), true,
              [&](int, int, Pixel old) { return ApplyRop2(mixMode_, Resolve(penColor_), old); });
    }
}

void ModelSurface::operator()(const SetPalette& c) {
    for (size_t i = 0; i < c.entries.size(); ++i)
        palette_.at(c.first + i) = PixelOf(c.entries[i].red, c.entries[i].green, c.entries[i].blue);
}

void ModelSurface::operator()(const SetClip& c) {
    clip_ = c.rects;
}

void ModelSurface::operator()(const SetSolidBrush& c) {
    brushColor_ = c.color;
    pattern_.reset();
}

void ModelSurface::operator()(const SetPatternBrush& c) {
    // Unpacked with the palette of this moment; unlike a solid colour, the pattern does not follow
    // later palette changes.
    pattern_ = Unpack(c.pattern);
    patternOrigin_ = c.origin;
}

void ModelSurface::operator()(const SetTextStyle& c) {
    opaqueText_ ^= c.toggleMode;
    textColor_ = c.color;
    textBackground_ = c.background;
}

void ModelSurface::operator()(const Fill& c) {
    fillColor_ = c.color.value_or(fillColor_);
    Paint(c.rect, c.clipped, [&](int, int, Pixel) { return Resolve(fillColor_) | kAlpha; });
}

void ModelSurface::operator()(const Scroll& c) {
    // The scroll moves what lies beneath saving blits, so their saved pixels are put back in a
    // copy first. The copy also keeps overlapping areas from reading fresh results.
    Image beneath = picture;
    for (const auto& [place, pixel] : saved_)
        beneath.At(place.first, place.second) = pixel;
    Blit(beneath, c.from, c.to, c.rop3, Clips(c.rop3));
    // All of the destination counts as drawn, even where the source had nothing to give.
    const RECT destination = sample::RectAt(c.to.x, c.to.y, c.from.right - c.from.left, c.from.bottom - c.from.top);
    std::erase_if(saved_, [&](const auto& entry) { return Holds(destination, entry.first.first, entry.first.second); });
}

void ModelSurface::operator()(const BlitBitmap& c) {
    const Image source = Unpack(c.source);
    Blit(source, c.from.value_or(source.Bounds()), c.to, c.rop3,
         Clips(c.rop3) || c.source.format == ColorspaceMonochrome);
}

void ModelSurface::operator()(const BlitSurface& c) {
    // A copy, since the source may be this very surface.
    const Image source = all_[c.source].picture;
    saving_ = c.save;
    if (c.blend)
        Transfer(source, c.from, c.to, false, [](int, int, Pixel pixel, Pixel old) { return Blend(pixel, old); });
    else
        Blit(source, c.from, c.to, c.rop3, Clips(c.rop3));
    saving_ = false;
}

void ModelSurface::operator()(const Video& c) {
    // Rows are as long as the frame, not the rectangle, which therefore must not be larger than
    // the frame.
    const std::vector<Pixel> pixels = c.frame.Pixels();
    Paint(c.rect, false,
          [&](int x, int y, Pixel) { return pixels[(y - c.rect.top) * c.frame.Width() + x - c.rect.left] | kAlpha; });
}

void ModelSurface::operator()(const BlitBrush& c) {
    Paint(c.rect, true, [&](int x, int y, Pixel old) { return ApplyRop3(c.rop3, BrushAt(x, y), 0, old); });
}

void ModelSurface::operator()(const RenderPicture& c) {
    Blit(Unpack(c.source), c.from, c.to, kPlainCopy, false);
}

void ModelSurface::operator()(const Text& c) {
    if (opaqueText_)
        Paint(c.box, true, [&](int, int, Pixel) { return Resolve(textBackground_); });
    POINT pen = c.pen;
    for (const Text::Glyph& glyph : c.glyphs) {
        // The first glyph starts at the pen itself, its advance unused. With pen 10, width 8 and a
        // next advance of 2, the second starts at 20. Offsets move only the drawn cell.
        if (&glyph != c.glyphs.data())
            pen = {pen.x + glyph.advance.x, pen.y + glyph.advance.y};
        const RECT cell =
            sample::RectAt(pen.x + glyph.offset.x, pen.y + glyph.offset.y, glyph.shape.width, glyph.shape.height);
        Paint(cell, true, [&](int x, int y, Pixel old) {
            return Holds(c.box, x, y) && BitAt(glyph.shape, x - cell.left, y - cell.top) ? Resolve(textColor_) : old;
        });
        pen.x += glyph.shape.width;
    }
}

void ModelSurface::operator()(const Lines& c) {
    TakePen(c.pen);
    for (const auto& [from, to] : c.lines)
        DrawLine({from.x, from.y}, {to.x, to.y});
}

void ModelSurface::operator()(const Strokes& c) {
    TakePen(c.pen);
    POINT at = c.start;
    int direction = 0;
    for (const Strokes::Segment& segment : c.segments) {
        // Turns add up over the segments: 15 and then 3 give direction 2.
        direction = (direction + segment.turn) % 16;
        for (const _QWPathStep& step : segment.steps) {
            if (step.code & _QWPathStep::kSideStep)
                at = {at.x + SideStepOf(direction).x, at.y + SideStepOf(direction).y};
            const int shortLength = step.code & _QWPathStep::kLengthMask;
            const int length = shortLength ? shortLength : step.longLength;
            const POINT end = {at.x + length * StepOf(direction).x, at.y + length * StepOf(direction).y};
            if (step.code & _QWPathStep::kDraw)
                DrawLine(at, end);
            // DrawLine leaves out the end, so a run starting there does not draw it twice, which
            // would show with an XOR pen.
            at = end;
        }
    }
}

void ModelSurface::operator()(const Gradient& c) {
    Paint(c.rect, true, [&](int x, int y, Pixel) {
        // Counted from the rectangle's edge, not the first visible pixel, so clipping does not
        // shift the colours.
        const int steps = c.vertical ? y - c.rect.top : x - c.rect.left;
        return PixelOf(c.start[0] + steps * c.step[0], c.start[1] + steps * c.step[1], c.start[2] + steps * c.step[2]);
    });
}

}  // namespace test

#include "tests/support/stream/CommandStream.h"

#include "core/PixelFormats.h"

namespace test {
namespace {

using namespace command;
using Kind = StreamProfile::Kind;

constexpr uint8_t kPlainCopy = 0xCC;
// Every ROP3 that uses no source.
constexpr uint8_t kBrushRops[] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                  0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};

SIZE SizeOf(const RECT& rect) {
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// A copy of which nothing is left after clipping would be refused.
bool CopiesSomething(const RECT& from, SIZE source, POINT to, SIZE destination) {
    const auto meet = [](LONG start, LONG end, LONG sourceLength, LONG at, LONG length) {
        return std::max({start, 0L, start - at}) < std::min({end, sourceLength, start - at + length});
    };
    return meet(from.left, from.right, source.cx, to.x, destination.cx) &&
           meet(from.top, from.bottom, source.cy, to.y, destination.cy);
}

}  // namespace

std::vector<Command> CommandStream::Opening() {
    std::vector<Command> commands;
    for (uint32_t id = 0; id < sizes_.size(); ++id) {
        commands.push_back({id, MakePalette(0, 256)});
        commands.push_back({id, Make(Kind::SolidBrush, id)});
        commands.push_back({id, Make(Kind::TextStyle, id)});
        commands.push_back({id, BlitBitmap{MakeBits(ColorspaceRgb32, sizes_[id], false), {}, {}, kPlainCopy}});
    }
    return commands;
}

Command CommandStream::Next() {
    const uint32_t surface = OneIn(3) ? Between(0, sizes_.size() - 1) : 0;
    return {surface, Make(OneOf(profile_.kinds), surface)};
}

Action CommandStream::Make(Kind kind, uint32_t surface) {
    const SIZE size = sizes_[surface];
    switch (kind) {
        case Kind::Palette: {
            const int first = Between(0, 255);
            return MakePalette(first, Between(1, 256 - first));
        }
        case Kind::Clip:
            return MakeClip(size);
        case Kind::SolidBrush:
            return SetSolidBrush{Color()};
        case Kind::PatternBrush: {
            const _Colorspace format = OneIn(2) ? ColorspaceMonochrome : ColorspaceRgb24;
            return SetPatternBrush{MakeBits(format, {8, 8}, false), {Between(-2, 9), Between(-2, 9)}};
        }
        case Kind::TextStyle:
            return SetTextStyle{OneIn(2), Color(), Color()};
        case Kind::Fill:
            return Fill{Rect(size, true), OneIn(5) ? std::nullopt : std::optional(Color()), OneIn(2)};
        case Kind::Scroll:
            return MakeScroll(size);
        case Kind::BlitBitmap:
            return MakeBlitBitmap(size);
        case Kind::BlitSurface:
            return MakeBlitSurface(surface);
        case Kind::BlitBrush:
            return BlitBrush{Rect(size, true), OneOf(kBrushRops)};
        case Kind::Picture:
            return MakePicture(size);
        case Kind::Text:
            return MakeText(size);
        case Kind::Lines:
            return MakeLines(size);
        case Kind::Strokes:
            return MakeStrokes(size);
        case Kind::Gradient:
            return MakeGradient(size);
        case Kind::Blend:
        case Kind::SavingBlit: {
            BlitSurface blit = MakeBlitSurface(surface, OneIn(4));
            blit.blend = kind == Kind::Blend;
            blit.save = kind == Kind::SavingBlit || OneIn(2);
            return blit;
        }
        case Kind::Video:
            return MakeVideo(size);
    }
    throw std::invalid_argument("no such kind of command");
}

// Colours repeat, because a surface keeps its brush while the colour stays.
_QWColor CommandStream::Color() {
    if (OneIn(2)) {
        const bool indexed = profile_.indexedColors && OneIn(4);
        lastColor_ = {Byte(), Byte(), Byte(), indexed ? _QWColorKind::PaletteIndex : _QWColorKind::Rgb};
    }
    return lastColor_;
}

uint8_t CommandStream::SourceRop(bool any) {
    if (!any || OneIn(2))
        return kPlainCopy;
    const uint8_t rop3 = Byte();
    return std::ranges::count(kBrushRops, rop3) ? kPlainCopy : rop3;
}

POINT CommandStream::Place(SIZE what, SIZE within, bool overhang) {
    const auto along = [&](int length, int room) {
        if (overhang && OneIn(4))
            return Between(1 - length, room - 1);
        return OneIn(8) ? OneOf(std::array{0, room - length}) : Between(0, room - length);
    };
    return {along(what.cx, within.cx), along(what.cy, within.cy)};
}

RECT CommandStream::Rect(SIZE within, bool overhang, SIZE most) {
    const auto length = [&](LONG limit) { return Between(1, OneIn(6) ? std::min(limit, 3L) : limit); };
    const SIZE size = {length(std::min(within.cx, most.cx)), length(std::min(within.cy, most.cy))};
    const POINT at = Place(size, within, overhang);
    return sample::RectAt(at.x, at.y, size.cx, size.cy);
}

Bits CommandStream::MakeBits(_Colorspace format, SIZE size, bool anyPitch) {
    const int bits = tev::gfx::BitsPerPixel(format);
    const uint32_t pitch = anyPitch && bits > 1 ? (size.cx + Between(0, 5)) * bits / 8 : (size.cx * bits + 31) / 32 * 4;
    Bits made = {format, size.cx, size.cy, pitch, std::vector<uint8_t>(pitch * size.cy), {Color(), Color()}};
    std::ranges::generate(made.bytes, [&] { return Byte(); });
    return made;
}

Pen CommandStream::MakePen() {
    return {OneIn(4) ? std::nullopt : std::optional(Color()), OneIn(3) ? std::nullopt : std::optional(Byte())};
}

SetPalette CommandStream::MakePalette(int first, int count) {
    SetPalette palette = {static_cast<uint8_t>(first)};
    for (int i = 0; i < count; ++i)
        palette.entries.push_back({Byte(), Byte(), Byte()});
    return palette;
}

SetClip CommandStream::MakeClip(SIZE surface) {
    SetClip clip;
    if (OneIn(3))
        return clip;
    if (!profile_.complexClips || OneIn(2))
        return {{Rect(surface, true, surface)}};
    for (int count = Between(2, 40); count > 0; --count)
        clip.rects.push_back(Rect(surface, true));
    return clip;
}

// Mostly by a few pixels, so that source and destination overlap.
Scroll CommandStream::MakeScroll(SIZE surface) {
    for (;;) {
        const RECT from = Rect(surface, true, surface);
        const SIZE size = SizeOf(from);
        POINT to = Place(size, surface);
        if (!OneIn(4)) {
            to.x = OneIn(2) ? from.left : std::clamp(to.x, from.left - 9, from.left + 9);
            to.y = OneIn(3) ? from.top : std::clamp(to.y, from.top - 9, from.top + 9);
        }
        if (CopiesSomething(from, surface, to, surface))
            return {from, to, SourceRop(profile_.scrollRops)};
    }
}

BlitBitmap CommandStream::MakeBlitBitmap(SIZE surface) {
    for (;;) {
        const SIZE size = SizeOf(Rect(surface, false));
        const bool whole = OneIn(2);
        const RECT from = whole ? RECT{0, 0, size.cx, size.cy} : Rect(size, true);
        const POINT to = Place(SizeOf(from), surface);
        if (CopiesSomething(from, size, to, surface)) {
            return {MakeBits(OneOf(profile_.formats), size, true), whole ? std::nullopt : std::optional(from), to,
                    SourceRop(profile_.blitRops)};
        }
    }
}

BlitSurface CommandStream::MakeBlitSurface(uint32_t surface, bool fromItself) {
    const uint32_t source = fromItself ? surface : (surface + Between(1, sizes_.size() - 1)) % sizes_.size();
    for (;;) {
        const RECT from = Rect(sizes_[source], true, sizes_[surface]);
        const POINT to = Place(SizeOf(from), sizes_[surface]);
        if (CopiesSomething(from, sizes_[source], to, sizes_[surface]))
            return {source, from, to, SourceRop(profile_.blitRops)};
    }
}

RenderPicture CommandStream::MakePicture(SIZE surface) {
    for (;;) {
        const SIZE size = SizeOf(Rect(surface, false));
        const RECT from = Rect(size, true);
        const POINT to = Place(SizeOf(from), surface);
        if (CopiesSomething(from, size, to, surface))
            return {MakeBits(OneIn(2) ? ColorspaceRgb24 : ColorspaceRgb32, size, true), from, to};
    }
}

Video CommandStream::MakeVideo(SIZE surface) {
    const RECT rect = Rect(surface, false);
    std::vector<uint32_t> pixels(SizeOf(rect).cx * SizeOf(rect).cy);
    std::ranges::generate(pixels, std::ref(random_));
    return {kelvor::Frame::FromRgb(ColorspaceYuv420, SizeOf(rect).cx, SizeOf(rect).cy, pixels), rect, OneIn(2)};
}

Text::Glyph CommandStream::MakeGlyph(SIZE size) {
    const uint32_t pitch = (size.cx + 7) / 8;
    Bits shape = {ColorspaceMonochrome, size.cx, size.cy, pitch, std::vector<uint8_t>(pitch * size.cy)};
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x)
            shape.bytes[y * pitch + x / 8] |= OneIn(2) << (7 - x % 8);
    }
    return {shape, {Between(-3, 3), Between(-12, 0)}};
}

// Each glyph starts inside the box, but may overlap others and reach past the right and bottom edges.
Text CommandStream::MakeText(SIZE surface) {
    Text text = {Rect(surface, true, {160, 30})};
    const SIZE box = SizeOf(text.box);
    POINT pen = {};
    for (int count = Between(0, 8); count > 0; --count) {
        Text::Glyph glyph = MakeGlyph(SizeOf(Rect(box, false, {20, 20})));
        const POINT wanted = {Between(text.box.left, text.box.right) - glyph.offset.x,
                              Between(text.box.top, text.box.bottom) - glyph.offset.y};
        glyph.advance = {wanted.x - pen.x, wanted.y - pen.y};
        if (text.glyphs.empty())
            text.pen = wanted;
        pen = {wanted.x + glyph.shape.width, wanted.y};
        text.glyphs.push_back(std::move(glyph));
    }
    return text;
}

// A line's longer side is odd, so that it never passes midway between two pixels.
Lines CommandStream::MakeLines(SIZE surface) {
    Lines lines = {MakePen()};
    for (int count = Between(1, 5); count > 0; --count) {
        const _QWPoint from = {Between(0, surface.cx - 1), Between(0, surface.cy - 1)};
        const int longer = Between(-40, 40) | 1;
        const int shorter = OneIn(3) ? 0 : Between(-std::abs(longer), std::abs(longer));
        const bool steep = OneIn(2);
        lines.lines.push_back({from, {from.x + (steep ? shorter : longer), from.y + (steep ? longer : shorter)}});
    }
    return lines;
}

Strokes CommandStream::MakeStrokes(SIZE surface) {
    Strokes strokes = {MakePen(), {Between(0, surface.cx - 1), Between(0, surface.cy - 1)}};
    strokes.segments.resize(Between(1, 4));
    for (Strokes::Segment& segment : strokes.segments) {
        segment.turn = Byte();
        for (int count = Between(1, 4); count > 0; --count) {
            const int code = (OneIn(4) ? 0 : _QWPathStep::kDraw) | (OneIn(2) ? _QWPathStep::kSideStep : 0) |
                             (OneIn(8) ? 0 : Between(1, 12));
            segment.steps.push_back({static_cast<uint8_t>(code), {}, static_cast<uint32_t>(Between(1, 80))});
        }
    }
    return strokes;
}

Gradient CommandStream::MakeGradient(SIZE surface) {
    Gradient gradient = {Rect(surface, true), OneIn(2)};
    const int length = gradient.vertical ? SizeOf(gradient.rect).cy : SizeOf(gradient.rect).cx;
    for (int channel = 0; channel < 3; ++channel) {
        const int step = Between(-2, 2);
        gradient.step[channel] = step;
        gradient.start[channel] = Between(std::max(0, -step * length), std::min(255, 255 - step * length));
    }
    return gradient;
}

}  // namespace test

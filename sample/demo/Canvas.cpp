/*
 * Draws boxes, labels, pictures and copies on a surface, and throws when a command reports
 * failure. Box picks between two ways: on a D3D11 surface all but a plain unlabelled fill is
 * rasterized in memory and sent as one bitmap, while elsewhere fills, gradients and text go out as
 * separate commands. Both ways share BaseLine and the label's font, so text sits at the same
 * height.
 */
#include "sample/demo/Canvas.h"

#include "sample/Session.h"
#include "sample/demo/Artwork.h"

namespace demo {
namespace {

// Says only "not video". The visualization sees no command that comes without a hint.
constexpr _QWDrawHint kHint = {};

int BaseLine(int boxHeight, Font& font) {
    // Centres the capitals: with a box of 30 and capitals of 12 the base line is at 21, and they
    // fill rows 9 to 21.
    return (boxHeight + font.CapitalHeight()) / 2;
}

void Letter(Image& image, const Label& label) {
    POINT pen = {label.indent, BaseLine(image.height, label.font)};
    for (const wchar_t character : label.text) {
        const Font::Glyph& glyph = label.font[character].smooth;
        // The coverage values lie row by row, so the remainder gives the column and the quotient
        // the row. A glyph without rows skips the loop, and with it the division by its width.
        for (size_t i = 0; i < glyph.rows.size(); ++i) {
            const int x = pen.x + glyph.offset.x + i % glyph.width;
            const int y = pen.y + glyph.offset.y + i / glyph.width;
            // Letters that run over the edge are clipped pixel by pixel.
            if (image.Contains(x, y))
                image.At(x, y) = Mix(image.At(x, y), label.color, 1.0 * glyph.rows[i] / Font::kFullCoverage);
        }
        pen.x += label.font[character].advance;
    }
}

Image Rasterize(int width, int height, const Shade& shade, std::initializer_list<Label> labels) {
    Image image(width, height);
    const int length = shade.vertical ? height : width;
    for (int i = 0; i < length; ++i) {
        // Fills one strip per row or column. The shares for a length of 4 are 0, 0.25, 0.5 and
        // 0.75, so the last strip stops just short of the end colour.
        image.Fill(shade.vertical ? sample::RectAt(0, i, width, 1) : sample::RectAt(i, 0, 1, height),
                   Mix(shade.from, shade.to, 1.0 * i / length));
    }
    for (const Label& label : labels)
        Letter(image, label);
    return image;
}

_QWGradientVertex Vertex(int x, int y, Pixel pixel) {
    const _QWColor color = sample::ColorOf(pixel);
    // Gradient vertices take 16-bit channels, so each 8-bit value moves to the high byte: 0xFF
    // becomes 0xFF00.
    return {x, y, static_cast<uint16_t>(color.red << 8), static_cast<uint16_t>(color.green << 8),
            static_cast<uint16_t>(color.blue << 8)};
}

}  // namespace

void Require(bool done, const char* step) {
    if (!done)
        throw std::runtime_error(std::string(step) + " failed");
}

void Canvas::Box(const RECT& box, const Shade& shade, std::initializer_list<Label> labels) {
    const bool plain = shade.from == shade.to;
    // A plain fill without labels goes on to CmdSolidFill on D3D11 too.
    if (surface_.GetSurfaceKind() == tev::gfx::SurfaceKind::D3D11 && (!plain || labels.size() > 0))
        return Picture(Rasterize(box.right - box.left, box.bottom - box.top, shade, labels), box.left, box.top);

    if (plain)
        Require(sample::DrawFill(surface_, box, shade.from, &kHint), "CmdSolidFill");
    else
        Gradient(box, shade);
    for (const Label& label : labels)
        Text(box, label);
}

void Canvas::Picture(const Image& image, int x, int y) {
    Require(sample::DrawImage(surface_, image, x, y, &kHint), "CmdBitBlt of a bitmap");
}

void Canvas::Copy(const Canvas& source, const RECT& from, int x, int y) {
    // The flags must match the arguments: the copy passes a source rectangle and a source surface,
    // and no bitmap.
    constexpr uint8_t kFlags = tev::gfx::BitBltFlags::kSourceRect | tev::gfx::BitBltFlags::kSourceSurface;
    Require(surface_.CmdBitBlt(&from, nullptr, {x, y}, kFlags, &source.surface_, nullptr, nullptr, 0,
                               sample::kSourceCopy, nullptr, &kHint),
            "CmdBitBlt of a surface");
}

// Source and destination lie on this same surface; dx and dy shift the rectangle and its size
// stays the same.
void Canvas::Move(const RECT& from, int dx, int dy) {
    const _QWPoint source = {from.left, from.top};
    const _QWPoint destination = {from.left + dx, from.top + dy};
    Require(surface_.CmdSrcToSrcBitBlt(&destination, &source, from.right - from.left, from.bottom - from.top,
                                       sample::kSourceCopy, nullptr, &kHint),
            "CmdSrcToSrcBitBlt");
}

void Canvas::Gradient(const RECT& box, const Shade& shade) {
    // Two opposite corners describe the rectangle, and the mesh names them by index. The mode
    // decides whether the colour changes downwards or across.
    const _QWGradientVertex corners[] = {Vertex(box.left, box.top, shade.from),
                                         Vertex(box.right, box.bottom, shade.to)};
    const GRADIENT_RECT mesh = {0, 1};
    const uint8_t mode = shade.vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H;
    Require(surface_.CmdGradientFill(mode, 2, corners, 1, &mesh), "CmdGradientFill");
}

// The surface moves its pen by each glyph's width; the advance of the next one makes up the rest.
void Canvas::Text(const RECT& box, const Label& label) {
    // The gap is the distance from the end of the last drawn glyph to the next one's pen position.
    // After a glyph of width 7 and advance 9 it is 2, and a following blank of advance 4 raises it
    // to 6.
    std::vector<_QWGlyph> glyphs;
    _QWPoint start = {box.left + label.indent, box.top + BaseLine(box.bottom - box.top, label.font)};
    int gap = 0;
    for (const wchar_t character : label.text) {
        const Font::Glyph& mask = label.font[character].mask;
        // Blanks have no mask and only widen the gap. Sending one would also make a height or
        // width of 0 wrap round when 1 is taken off.
        if (!mask.rows.empty()) {
            if (glyphs.empty())
                start.x += gap;
            glyphs.push_back({.heightMinusOne = mask.height - 1u,
                              .widthMinusOne = mask.width - 1u,
                              .offset = {mask.offset.x, mask.offset.y},
                              .advance = {gap, 0},
                              .bits = mask.rows.data(),
                              .byteCount = static_cast<uint32_t>(mask.rows.size())});
            gap = -mask.width;
        }
        gap += label.font[character].advance;
    }
    const _QWColor color = sample::ColorOf(label.color);
    // Holds a pointer into the vector, so it is filled in only once no more glyphs are added.
    _QWTextOut text = {
        .box = box, .glyphCount = static_cast<int32_t>(glyphs.size()), .pen = start, .glyphs = glyphs.data()};
    // The colour has to be set before the text is drawn, and if that fails the text is not sent.
    Require(surface_.CmdChangeTextColor(&color) && surface_.CmdTextOut(&text), "CmdTextOut");
}

}  // namespace demo

/*
 * Builds the one-bit mask of a text command by setting its glyphs one after another into the
 * text's box. BuildGlyphMask starts with all bits set, Typesetter places each glyph from a running
 * pen, and InkRow clears the bits that have ink. A glyph that does not fit ends the run, and no
 * mask is returned.
 */
#include "gdi_d3d9/gdi/GlyphMask.h"

#include "core/Rect.h"

namespace tev::gfx {
namespace {

// That of a box of 16384 by 16384 pixels, larger than any session.
constexpr int64_t kMaxMaskBytes = int64_t{32} << 20;

constexpr int64_t WholeBytes(int64_t bits) {
    return (bits + 7) / 8;
}

// Clears the bits of `mask` that are set among the first `width` of `glyph`, starting `shift` bits into its first byte.
void InkRow(uint8_t* mask, const uint8_t* glyph, int64_t width, int shift) {
    const int64_t last = WholeBytes(width) - 1;
    unsigned window = 0;
    for (int64_t i = 0; i < last; ++i) {
        window = window << 8 | glyph[i];
        mask[i] &= ~(window >> shift);
    }
    const int64_t lastWidth = width - last * 8;
    // Padding bits behind the glyph's width are dropped: with two pixels left, only the top two
    // bits pass.
    window = window << 8 | (glyph[last] & (0xFF00 >> lastWidth));
    mask[last] &= ~(window >> shift);
    // Ten pixels shifted by 3 end in the second byte, as 3 + 2 is within 8. Shifted by 7 they
    // reach a third, which is touched only then because it may lie past the mask.
    if (shift + lastWidth > 8)
        mask[last + 1] &= ~(window << (8 - shift));
}

class Typesetter {
public:
    Typesetter(const _QWTextOut& text, GlyphMask& mask)
        : mask_(mask),
          width_(Width(text.box)),
          height_(Height(text.box)),
          penX_(int64_t{text.pen.x} - text.box.left),
          penY_(int64_t{text.pen.y} - text.box.top) {}

    _QWPoint Pen() const { return {Saturate(penX_), Saturate(penY_)}; }

    bool Set(const _QWGlyph& glyph, bool first) {
        const int64_t width = int64_t{glyph.widthMinusOne} + 1;
        const int64_t height = int64_t{glyph.heightMinusOne} + 1;
        const int64_t rowBytes = WholeBytes(width);
        if (width > width_ || height > height_ || rowBytes * height > glyph.byteCount || !glyph.bits)
            return false;

        if (!first) {
            penX_ += glyph.advance.x;
            penY_ += glyph.advance.y;
        }
        const int64_t x = penX_ + glyph.offset.x;
        const int64_t y = penY_ + glyph.offset.y;
        penX_ += width;
        if (x < 0 || x > width_ || y < 0 || y > height_)
            return false;

        // In a box 100 wide, an 8 pixel glyph at 95 shows 5 columns. At 100 it shows none and gets
        // no rows, because InkRow needs at least one pixel.
        const int64_t visibleWidth = std::min(width, width_ - x);
        const int64_t visibleRows = visibleWidth > 0 ? std::min(height, height_ - y) : 0;
        for (int64_t row = 0; row < visibleRows; ++row) {
            InkRow(&mask_.bits[(y + row) * mask_.stride + x / 8], glyph.bits + row * rowBytes, visibleWidth,
                   static_cast<int>(x % 8));
        }
        return true;
    }

private:
    GlyphMask& mask_;
    int64_t width_;
    int64_t height_;
    int64_t penX_;
    int64_t penY_;
};

}  // namespace

std::optional<GlyphMask> BuildGlyphMask(_QWTextOut& text) {
    // A width of 33 takes 5 bytes, padded to 8.
    const int64_t stride = (WholeBytes(Width(text.box)) + 3) / 4 * 4;
    const int64_t size = stride * Height(text.box);
    if (IsInverted(text.box) || size > kMaxMaskBytes || (text.glyphCount > 0 && !text.glyphs))
        return std::nullopt;

    GlyphMask mask = {static_cast<uint32_t>(stride), std::vector<uint8_t>(size, 0xFF)};
    Typesetter typesetter(text, mask);
    bool fits = true;
    for (int32_t i = 0; fits && i < text.glyphCount; ++i)
        fits = typesetter.Set(text.glyphs[i], i == 0);
    // Written back even when a glyph did not fit, and counted from the corner of the box.
    text.pen = typesetter.Pen();
    if (!fits)
        return std::nullopt;
    return mask;
}

}  // namespace tev::gfx

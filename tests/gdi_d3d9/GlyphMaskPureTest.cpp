/*
 * Checks BuildGlyphMask, which merges the glyphs of a text command into one bitmap the size of its
 * box, against a slow model that sets one pixel at a time. Random texts must give the same pixels,
 * stride and final pen as the model, and a table of malformed texts must be refused. Each
 * malformed case is spoilt in one respect, so that no other check can refuse it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "gdi_d3d9/gdi/GlyphMask.h"

namespace tev::gfx {
namespace {

// The leftmost pixel is the highest bit of a byte: x = 0 reads bit 7 and x = 9 reads bit 6 of the
// second byte.
bool BitAt(const uint8_t* row, int x) {
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

// Sizes are stored less one, so a size of 0 wraps to UINT32_MAX. The glyph points into the vector,
// which has to outlive it.
_QWGlyph Glyph(uint32_t width, uint32_t height, _QWPoint offset, const std::vector<uint8_t>& bits) {
    return {height - 1, width - 1, offset, {}, 0, bits.data(), static_cast<uint32_t>(bits.size()), 0};
}

// The glyphs' padding bits are random too: they are not ink.
TEST(GlyphMask, EqualsSettingEveryPixelAlone) {
    std::mt19937 random(1);
    const auto upTo = [&](int limit) { return static_cast<int>(random() % (limit + 1)); };
    for (int round = 0; round < 3000; ++round) {
        const int width = 1 + upTo(70);
        const int height = 1 + upTo(5);
        // Sized once, before glyphs point into its elements. There may be none at all.
        std::vector<std::vector<uint8_t>> bits(upTo(4));
        std::vector<_QWGlyph> glyphs;
        std::vector<bool> ink(width * height);
        // The pen relative to the box: the text below puts it at -7, 18 and the box at -10, 20.
        _QWPoint pen = {3, -2};
        for (std::vector<uint8_t>& bytes : bits) {
            const int glyphWidth = 1 + upTo(width - 1);
            const int glyphHeight = 1 + upTo(height - 1);
            const int rowBytes = (glyphWidth + 7) / 8;
            bytes.resize(rowBytes * glyphHeight);
            std::ranges::generate(bytes, std::ref(random));

            // May equal the width or height, which puts the glyph just outside the box. That is
            // accepted and leaves no ink.
            const _QWPoint at = {upTo(width), upTo(height)};
            const _QWPoint advance = {upTo(9) - 4, upTo(9) - 4};
            // The advance of the first glyph is ignored. Later ones move the pen before their
            // glyph is placed.
            if (!glyphs.empty())
                pen = {pen.x + advance.x, pen.y + advance.y};
            // The offset counts from the pen: for a glyph at x = 5 with the pen at 3 it is 2.
            glyphs.push_back(Glyph(glyphWidth, glyphHeight, {at.x - pen.x, at.y - pen.y}, bytes));
            glyphs.back().advance = advance;
            // After a glyph the pen also moves on by its width, on top of the next advance.
            pen.x += glyphWidth;

            for (int y = 0; y < glyphHeight && at.y + y < height; ++y) {
                for (int x = 0; x < glyphWidth && at.x + x < width; ++x) {
                    if (BitAt(&bytes[y * rowBytes], x))
                        ink[(at.y + y) * width + at.x + x] = true;
                }
            }
        }

        _QWTextOut text = {
            {-10, 20, width - 10, height + 20}, static_cast<int>(glyphs.size()), {-7, 18}, 0, glyphs.data()};
        const std::optional<GlyphMask> mask = BuildGlyphMask(text);
        ASSERT_TRUE(mask) << round;
        // Rows are padded to whole 32-bit words: a width of 33 takes (33 + 31) / 32 * 4 = 8 bytes.
        ASSERT_EQ(mask->stride, (width + 31u) / 32 * 4);
        ASSERT_EQ(mask->bits.size(), mask->stride * height);
        // The pen is handed back relative to the box, not in the coordinates in which it was
        // given.
        ASSERT_EQ(std::pair(text.pen.x, text.pen.y), std::pair(pen.x, pen.y));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                ASSERT_NE(BitAt(&mask->bits[y * mask->stride], x), ink[y * width + x])
                    << round << ": " << x << ',' << y;
        }
    }
}

TEST(GlyphMask, RefusesWhatDoesNotFit) {
    const std::vector<uint8_t> bits(8, 0xFF);
    const RECT box = {0, 0, 20, 10};
    _QWGlyph withoutBits = Glyph(8, 8, {}, bits);
    withoutBits.bits = nullptr;
    // The 8 bytes suffice except in the first case, where 3 rows of 3 bytes need 9. A mask of 2^19
    // by 2^16 pixels takes 2^16 bytes a row, 2^32 in all, which is 0 in 32 bits.
    const struct {
        const char* what;
        RECT box;
        _QWGlyph glyph;
    } cases[] = {
        {"one byte short", box, Glyph(17, 3, {}, bits)},
        {"no bits", box, withoutBits},
        {"wider than the box", box, Glyph(21, 1, {}, bits)},
        {"taller than the box", {0, 0, 20, 7}, Glyph(1, 8, {}, bits)},
        {"width wraps to 0", box, Glyph(0, 1, {}, bits)},
        {"height wraps to 0", box, Glyph(1, 0, {}, bits)},
        {"left of the box", box, Glyph(1, 1, {-1, 0}, bits)},
        {"above the box", box, Glyph(1, 1, {0, -1}, bits)},
        {"right of the box", box, Glyph(1, 1, {21, 0}, bits)},
        {"below the box", box, Glyph(1, 1, {0, 11}, bits)},
        {"position wraps into the box", {INT32_MIN, 0, INT32_MIN + 20, 10}, Glyph(1, 1, {1, 0}, bits)},
        {"inverted box", {5, 0, 0, 1}, Glyph(1, 1, {5, 0}, bits)},
        {"mask size wraps to 0", {0, 0, 1 << 19, 1 << 16}, Glyph(1, 1, {}, bits)},
        {"the whole range", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, Glyph(1, 1, {}, bits)},
    };
    for (const auto& bad : cases) {
        _QWTextOut text = {bad.box, 1, {}, 0, &bad.glyph};
        // With the pen at INT32_MAX, an offset of 1 wraps to INT32_MIN, just the left edge of the
        // box. The sum has to be taken in more than 32 bits to notice.
        if (bad.box.left == INT32_MIN)
            text.pen.x = INT32_MAX;
        EXPECT_FALSE(BuildGlyphMask(text)) << bad.what;
    }

    _QWTextOut withoutGlyphs = {box, 1, {}, 0, nullptr};
    EXPECT_FALSE(BuildGlyphMask(withoutGlyphs));
    // A negative count means no glyphs, so the null pointer no longer matters and a mask is built.
    withoutGlyphs.glyphCount = -1;
    EXPECT_TRUE(BuildGlyphMask(withoutGlyphs));
}

}  // namespace
}  // namespace tev::gfx

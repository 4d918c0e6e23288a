/*
 * Cuts letters from a GDI font on first use and keeps them in a map, so that measuring and drawing
 * share the same glyphs.
 */
#include "sample/demo/Font.h"

namespace demo {

// A negative height asks for the size of the characters without the internal leading. The font
// stays selected in dc_, which is declared later and so is destroyed first.
Font::Font(int height, int weight)
    : font_(sample::Own(CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_SWISS, L"Arial"))),
      dc_(sample::Own(CreateCompatibleDC(nullptr))) {
    SelectObject(dc_.get(), font_.get());
}

const Font::Letter& Font::operator[](wchar_t character) {
    const auto [found, isNew] = letters_.try_emplace(character);
    if (isNew) {
        GLYPHMETRICS metrics = {};
        // Braces evaluate from left to right, so metrics is filled before the advance is read. A
        // space has no bitmap but still gets its advance.
        found->second = {Cut(character, GGO_BITMAP, 1, metrics), Cut(character, GGO_GRAY8_BITMAP, 8, metrics),
                         metrics.gmCellIncX};
    }
    return found->second;
}

int Font::Width(std::wstring_view text) {
    int width = 0;
    for (const wchar_t character : text)
        width += (*this)[character].advance;
    return width;
}

// GDI pads each row to four bytes.
Font::Glyph Font::Cut(wchar_t character, UINT format, int bitsPerPixel, GLYPHMETRICS& metrics) const {
    const MAT2 upright = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const DWORD size = GetGlyphOutlineW(dc_.get(), character, format, &metrics, 0, nullptr, &upright);
    if (size == 0 || size == GDI_ERROR)
        return {};
    std::vector<uint8_t> padded(size);
    GetGlyphOutlineW(dc_.get(), character, format, &metrics, size, padded.data(), &upright);

    // GDI measures the origin upwards from the base line, while offset counts downwards, hence the
    // minus.
    Glyph glyph = {static_cast<int>(metrics.gmBlackBoxX),
                   static_cast<int>(metrics.gmBlackBoxY),
                   {metrics.gmptGlyphOrigin.x, -metrics.gmptGlyphOrigin.y}};
    // A mask 9 pixels wide has rows of 2 bytes, padded to 4; the smooth glyph has 9, padded to 12.
    const size_t rowSize = (glyph.width * bitsPerPixel + 7) / 8;
    for (int y = 0; y < glyph.height; ++y) {
        const auto row = padded.begin() + y * ((rowSize + 3) / 4 * 4);
        glyph.rows.insert(glyph.rows.end(), row, row + rowSize);
    }
    return glyph;
}

}  // namespace demo

#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "sample/graphics/GdiObject.h"

namespace demo {

// The server's side of text: glyphs cut from an installed font.
class Font {
public:
    struct Glyph {
        int width = 0;
        int height = 0;
        POINT offset = {};  // of the top left corner, from the pen on the base line
        std::vector<uint8_t> rows;
    };

    struct Letter {
        Glyph mask;    // a bit for each pixel, in rows of whole bytes, as CmdTextOut wants it
        Glyph smooth;  // a byte for each pixel, from 0 to kFullCoverage
        int advance;
    };

    static constexpr int kFullCoverage = 64;

    Font(int height, int weight);

    const Letter& operator[](wchar_t character);
    int Width(std::wstring_view text);
    int CapitalHeight() { return (*this)[L'H'].mask.height; }

private:
    Glyph Cut(wchar_t character, UINT format, int bitsPerPixel, GLYPHMETRICS& metrics) const;

    sample::GdiObject<HFONT> font_;
    sample::GdiObject<HDC> dc_;
    std::map<wchar_t, Letter> letters_;
};

}  // namespace demo

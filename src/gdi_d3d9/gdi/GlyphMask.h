#pragma once

#include <optional>
#include <vector>

#include "vistrel/Types.h"

namespace tev::gfx {

// All glyphs of one text command as a monochrome bitmap of its box: 0 where there is ink, rows padded to four bytes.
struct GlyphMask {
    uint32_t stride = 0;
    std::vector<uint8_t> bits;
};

// Leaves the record's pen where it ended, relative to the box. Nothing for an inverted or unreasonably large box, or
// for a glyph that is larger than the box, starts outside it or has too few bytes.
std::optional<GlyphMask> BuildGlyphMask(_QWTextOut& text);

}  // namespace tev::gfx

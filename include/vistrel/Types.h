// Geometry, enumerations and the records of the drawing commands. The host lays them out, so sizes and offsets are
// fixed. This header also builds where there is no Windows.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
#endif

#define VISTREL_SIZE(type, size) static_assert(sizeof(type) == (size))
#define VISTREL_OFFSET(type, field, offset) static_assert(offsetof(type, field) == (offset))

// Right and bottom are exclusive.
using _QWRect = RECT;
VISTREL_SIZE(_QWRect, 16);

struct _QWPoint {
    int32_t x;
    int32_t y;
};
VISTREL_SIZE(_QWPoint, 8);

enum _Codec : uint32_t {
    CodecDefault = 6,  // the only codec with a software fallback
    CodecHwOnly = 7,
    CodecAv1 = 9,
};

enum _Colorspace : uint32_t {
    ColorspaceNone = 0,
    ColorspaceMonochrome = 1,
    Colorspace8bppPalette = 4,
    Colorspace16bpp555 = 6,
    ColorspaceRgb24 = 7,  // bytes B, G, R
    ColorspaceRgb32 = 8,  // bytes B, G, R, X
    Colorspace16bpp565 = 9,
    ColorspaceYuv420 = 10,
    ColorspaceYuv422 = 11,
    ColorspaceYuv444Rgb = 12,  // converts to bytes R, G, B
    ColorspaceYuv444Bgr = 13,  // converts to bytes B, G, R
    Colorspace10Bit = 14,
};

enum class _QWColorKind : uint8_t { Rgb = 1, PaletteIndex = 3 };

struct _QWColor {
    uint8_t red;  // or the palette index
    uint8_t green;
    uint8_t blue;
    _QWColorKind kind;

    // A colour of an unknown kind equals nothing, not even itself.
    constexpr bool operator==(const _QWColor& other) const {
        if (kind != other.kind || red != other.red)
            return false;
        return kind == _QWColorKind::PaletteIndex ||
               (kind == _QWColorKind::Rgb && green == other.green && blue == other.blue);
    }
};
VISTREL_SIZE(_QWColor, 4);

struct _QWPaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t flags;  // read by the host alone
};
VISTREL_SIZE(_QWPaletteEntry, 4);

struct _QWGlyph {
    uint32_t heightMinusOne;
    uint32_t widthMinusOne;
    _QWPoint offset;   // from the pen
    _QWPoint advance;  // moves the pen before every glyph but the first
    uint64_t reserved0;
    const uint8_t* bits;  // 1 bit per pixel, most significant first, rows of whole bytes, top row first
    uint32_t byteCount;
    uint32_t reserved1;
};
VISTREL_SIZE(_QWGlyph, 48);
VISTREL_OFFSET(_QWGlyph, offset, 8);
VISTREL_OFFSET(_QWGlyph, advance, 16);
VISTREL_OFFSET(_QWGlyph, bits, 32);
VISTREL_OFFSET(_QWGlyph, byteCount, 40);

struct _QWTextOut {
    _QWRect box;
    int32_t glyphCount;
    _QWPoint pen;  // in: surface coordinates; out: where the pen ended, relative to the box
    uint32_t reserved;
    const _QWGlyph* glyphs;
};
VISTREL_SIZE(_QWTextOut, 40);
VISTREL_OFFSET(_QWTextOut, glyphCount, 16);
VISTREL_OFFSET(_QWTextOut, pen, 20);
VISTREL_OFFSET(_QWTextOut, glyphs, 32);

struct _QWPathStep {
    static constexpr uint8_t kDraw = 0x80;      // clear: the pen only moves
    static constexpr uint8_t kSideStep = 0x40;  // the pen first moves one unit aside
    static constexpr uint8_t kLengthMask = 0x3F;

    uint8_t code;
    uint8_t reserved[3];
    uint32_t longLength;  // holds the run length when the code's is 0
};
VISTREL_SIZE(_QWPathStep, 8);
VISTREL_OFFSET(_QWPathStep, longLength, 4);

struct _QWPathSegment {
    uint8_t directionChange;  // added modulo 16
    uint8_t reserved[3];
    uint32_t stepCount;
    const _QWPathStep* steps;
};
VISTREL_SIZE(_QWPathSegment, 16);
VISTREL_OFFSET(_QWPathSegment, stepCount, 4);
VISTREL_OFFSET(_QWPathSegment, steps, 8);

struct _QWPathLine {
    _QWPoint from;
    _QWPoint to;
};
VISTREL_SIZE(_QWPathLine, 16);

struct _QWPath {
    static constexpr uint8_t kKindMask = 0x07;
    static constexpr uint8_t kKindStrokes = 0;
    static constexpr uint8_t kKindLines = 1;
    static constexpr uint8_t kNewMixMode = 0x08;
    static constexpr uint8_t kNewPenColor = 0x10;

    uint8_t flags;
    _QWColor penColor;
    uint8_t mixModeIndex;
    uint8_t reserved0[2];
    _QWPoint start;
    uint32_t count;
    uint32_t reserved1;
    union {
        const _QWPathSegment* segments;
        const _QWPathLine* lines;
    };
};
VISTREL_SIZE(_QWPath, 32);
VISTREL_OFFSET(_QWPath, penColor, 1);
VISTREL_OFFSET(_QWPath, mixModeIndex, 5);
VISTREL_OFFSET(_QWPath, start, 8);
VISTREL_OFFSET(_QWPath, count, 16);
VISTREL_OFFSET(_QWPath, segments, 24);

// Laid out as TRIVERTEX.
struct _QWGradientVertex {
    int32_t x;
    int32_t y;
    uint16_t red;
    uint16_t green;
    uint16_t blue;
    uint16_t alpha;
};
VISTREL_SIZE(_QWGradientVertex, 16);
VISTREL_OFFSET(_QWGradientVertex, red, 8);

// Describes pixels whose rows run from top to bottom.
struct _QWBitmapInfo {
    static constexpr uint8_t kHasAlpha = 0x01;

    uint32_t width;
    uint32_t height;
    _Colorspace colorspace;
    uint32_t reserved0;
    const _QWColor* colorTable;  // monochrome: the colours of the 0 bits and of the 1 bits
    uint32_t reserved1;
    uint8_t flags;
    uint8_t reserved2[3];
};
VISTREL_SIZE(_QWBitmapInfo, 32);
VISTREL_OFFSET(_QWBitmapInfo, colorspace, 8);
VISTREL_OFFSET(_QWBitmapInfo, colorTable, 16);
VISTREL_OFFSET(_QWBitmapInfo, flags, 28);

// Tells the host that pixels of a blit's source were not available.
struct _QWInvalidSource {
    uint8_t isNew;
    uint32_t surfaceId;
    uint32_t surfaceWidth;
    uint32_t surfaceHeight;
    _QWRect destination;
};
VISTREL_SIZE(_QWInvalidSource, 32);
VISTREL_OFFSET(_QWInvalidSource, surfaceId, 4);
VISTREL_OFFSET(_QWInvalidSource, destination, 16);

struct _QWDrawHint {
    static constexpr uint8_t kCodecApplies = 0x01;

    _Codec codec;
    uint8_t flags;
};
VISTREL_SIZE(_QWDrawHint, 8);
VISTREL_OFFSET(_QWDrawHint, flags, 4);

// The result of a flush.
enum class RenderResult : int32_t {
    Done = 0,
    StepFailed = 1,
    ResourceMissing = 2,
    NothingToFlush = 3,
    DeviceFailed = 5,
    DeviceRemoved = 6,  // release the renderer and call GfxInitRenderer again
};

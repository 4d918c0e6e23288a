/*
 * Draws fills, blits, glyphs, paths and gradients on a device context through the host's graphics
 * table. Each drawing call first has SelectClip and, where a brush matters, SelectBrush bring the
 * context in line with what it needs. Both remember the pointer selected last and skip the host
 * call when it is the same, so a replaced region or brush must outlive its selection. Bitmaps to
 * blit, pictures and glyph masks all end in BlitDib, which sets the colours of monochrome ones and
 * has rows repacked that the host could not read as they lie.
 */
#include "gdi_d3d9/gdi/GdiPainter.h"

#include <array>
#include <cstring>
#include <new>

#include "core/PixelFormats.h"
#include "core/util/Handles.h"
#include "gdi_d3d9/gdi/PathWalk.h"
#include "renderer/DrawRules.h"

namespace tev::gfx {
namespace {

// Keeps the destination where the source is white, and takes the brush where it is black.
constexpr uint8_t kRop3BrushThroughMask = 0xB8;

constexpr _QWColor kBlack = {0x00, 0x00, 0x00, _QWColorKind::Rgb};
constexpr _QWColor kWhite = {0xFF, 0xFF, 0xFF, _QWColorKind::Rgb};

// The host's mix mode for each of the protocol's.
constexpr uint32_t kMixModes[] = {15, 0, 13, 6, 11, 5, 3, 10, 12, 4, 14, 2, 9, 1, 8, 7};

class HostPen final : public PathPen {
public:
    explicit HostPen(HGDC& dc) : dc_(&dc) {}

    void MoveTo(_QWPoint point) override { Graph().GraphMoveTo(dc_, point.x, point.y); }
    void LineTo(_QWPoint point) override { Graph().GraphLineTo(dc_, point.x, point.y); }
    void EndPath() override { Graph().GraphEndPath(dc_); }

private:
    HGDC* dc_;
};

// An object that the host does not lend fails the command, as an allocation does: nothing is drawn without it.
template <class Object>
HostPtr<Object> Required(HostPtr<Object> object) {
    if (!object)
        throw std::bad_alloc();
    return object;
}

HostPtr<HostBrush> CreateHostBrush(_QWColor color) {
    // The host's result is not looked at: the pointer starts as null, and Required throws if it
    // still is.
    HostBrush* brush = nullptr;
    Graph().GraphCreateSolidBrush(color, &brush);
    return Required(HostPtr<HostBrush>(brush));
}

bool BlitPaddedRows(HGDC& dc, const _QWBitmapInfo& info, const void* bits, _QWPoint from, const RECT& to,
                    uint8_t rop3) {
    return Graph().GraphBlitDIB(&dc, to.left, to.top, Width(to), Height(to), from.x, from.y, bits, &info, rop3) == 0;
}

// The host takes no pitch, and expects rows padded to four bytes: it gets a copy of just the part that it is to draw.
bool BlitRepacked(HGDC& dc, const SourceBitmap& bitmap, const CopyRects& copy, uint8_t rop3) {
    // Every eighth pixel starts a byte, whatever the format.
    const int32_t skipped = copy.source.left / 8 * 8;
    // For a source from 13 to 20, 8 pixels are skipped: the part is 12 wide and the host starts at
    // its pixel 5. At 24 bits per pixel the copy starts 24 bytes into the row, at one bit per
    // pixel 1 byte.
    SourceBitmap part = {bitmap.info};
    part.info.width = copy.source.right - skipped;
    part.info.height = Height(copy.source);

    const size_t pitch = DibPitch(part.info);
    const size_t rowBytes = part.RowBytes();
    const auto rows = std::make_unique_for_overwrite<uint8_t[]>(pitch * part.info.height);
    const auto* const from = static_cast<const uint8_t*>(bitmap.bits) + size_t{bitmap.pitch} * copy.source.top +
                             static_cast<size_t>(skipped / 8) * BitsPerPixel(bitmap.info.colorspace);
    for (size_t row = 0; row < part.info.height; ++row)
        std::memcpy(&rows[row * pitch], from + row * bitmap.pitch, rowBytes);
    return BlitPaddedRows(dc, part.info, rows.get(), {copy.source.left - skipped, 0}, copy.destination, rop3);
}

bool BlitDib(HGDC& dc, SourceBitmap bitmap, const CopyRects& copy, uint8_t rop3) {
    _QWBitmapInfo& info = bitmap.info;
    info.colorspace = ToColorspace(info.colorspace);
    // A cleared bit takes the text colour and a set bit the background colour, so the two table
    // entries go into the context before the blit.
    if (info.colorspace == ColorspaceMonochrome) {
        Graph().GraphSetTextColor(&dc, info.colorTable[0]);
        Graph().GraphSetBkColor(&dc, info.colorTable[1]);
    }
    const uint64_t hostPitch = DibPitch(info);
    // A pitch of 0 already means the host's own. A host pitch of 0 gives nothing to compare with,
    // so such a bitmap is passed on as it is.
    if (bitmap.pitch != 0 && ((hostPitch != 0 && bitmap.pitch != hostPitch) || !bitmap.HostCanReadAll()))
        return BlitRepacked(dc, bitmap, copy, rop3);
    return BlitPaddedRows(dc, info, bitmap.bits, {copy.source.left, copy.source.top}, copy.destination, rop3);
}

void BlitMask(HGDC& dc, const GlyphMask& mask, const CopyRects& copy, _QWColor ink, _QWColor paper, uint8_t rop3) {
    // The host may read a whole palette.
    std::array<_QWColor, 256> colors;
    colors.fill({1, 1, 1, _QWColorKind::Rgb});
    colors[0] = ink;
    colors[1] = paper;

    _QWBitmapInfo info = {};
    // The width covers the whole stride, padding included, so the rows have the pitch that the
    // host assumes and need no repacking.
    info.width = mask.stride * 8;
    info.height = static_cast<uint32_t>(mask.bits.size() / mask.stride);
    info.colorspace = ColorspaceMonochrome;
    info.colorTable = colors.data();
    BlitDib(dc, {info, mask.bits.data()}, copy, rop3);
}

}  // namespace

uint64_t SourceBitmap::RowBytes() const {
    return (uint64_t{info.width} * BitsPerPixel(info.colorspace) + 7) / 8;
}

bool SourceBitmap::HostCanReadAll() const {
    // Two rows of three 24-bit pixels at a pitch of 12 may end after 21 bytes, without the last
    // padding. The host would read 24, so this is false and BlitDib repacks them, copying 9 bytes
    // a row.
    return capacity == 0 || DibPitch(info) * info.height <= capacity;
}

bool SourceBitmap::IsValid() const {
    const uint64_t rowPitch = pitch != 0 ? pitch : DibPitch(info);
    // Of a format whose depth is not known, what the host reads cannot be held against the capacity.
    const bool measurable = capacity == 0 || BitsPerPixel(info.colorspace) != 0;
    // The product cannot wrap in 64 bits, and the limits keep sizes and offsets within the signed
    // 32-bit coordinates of rectangles.
    return bits && measurable && (info.colorspace != ColorspaceMonochrome || info.colorTable) &&
           rowPitch >= RowBytes() && rowPitch <= INT32_MAX && info.width <= INT32_MAX &&
           rowPitch * info.height <= INT32_MAX;
}

void GdiPainter::Leave(HGDC& dc) {
    // Afterwards both remembered pointers are null, which also holds for a fresh context, so the
    // next selection there does reach the host.
    SelectClip(dc, nullptr);
    SelectBrush(dc, nullptr);
}

void GdiPainter::SetClip(HostPtr<HostRegion> region) {
    // Only the region that is in the context needs keeping. Its address also stays taken, so a new
    // region cannot be mistaken for the selected one in SelectClip.
    if (clip_ && clip_.get() == selectedClip_)
        replacedClip_ = std::move(clip_);
    clip_ = std::move(region);
}

RECT GdiPainter::ClippedBox(const RECT& rect) const {
    if (!clip_)
        return rect;
    const RECT box = GetRegionBox(clip_.get()).value_or(RECT{});
    // A clip of two squares, 0 to 10 and 90 to 100 on both axes, has a box of 0 to 100. For a
    // rectangle from 0 to 50 the intersection yields 0 to 10, where intersecting the boxes would
    // yield 0 to 50.
    return RectContainsRect(rect, box) ? box : GetRegionBox(IntersectWithClip(rect).get()).value_or(RECT{});
}

void GdiPainter::NewSolidBrush(HGDC& dc, _QWColor color) {
    // The old brush goes only once it is out of the context.
    HostPtr<HostBrush> replaced;
    if (!solidBrush_ || solidBrushColor_ != color) {
        replaced = std::exchange(solidBrush_, CreateHostBrush(color));
        solidBrushColor_ = color;
    }
    usePatternBrush_ = false;
    SelectBrush(dc, solidBrush_.get());
}

void GdiPainter::NewPatternBrush(HGDC& dc, const void* bits, const _QWBitmapInfo& info, _QWPoint origin) {
    HostBrush* brush = nullptr;
    Graph().GraphCreatePatternBrush(&dc, bits, &info, &brush);
    // If the host made no brush, Required throws before the exchange, and the old brush and its
    // origin stay in use. Otherwise the old one lives until the end of the method, after the new
    // one is selected.
    const HostPtr<HostBrush> replaced = std::exchange(patternBrush_, Required(HostPtr<HostBrush>(brush)));
    patternOrigin_ = origin;
    usePatternBrush_ = true;
    SelectBrush(dc, brush);
}

void GdiPainter::SetPen(_QWPath& path) {
    if (path.flags & _QWPath::kNewPenColor)
        penColor_ = path.penColor;
    if (path.flags & _QWPath::kNewMixMode) {
        // The reduced index is also written back to the path: 18 becomes 2, which selects host
        // mode 13.
        path.mixModeIndex %= std::size(kMixModes);
        mixMode_ = kMixModes[path.mixModeIndex];
    }
}

template <class Draw>
void GdiPainter::WithTemporaryBrush(HGDC& dc, _QWColor color, Draw draw) {
    const HostPtr<HostBrush> brush = CreateHostBrush(color);
    SelectBrush(dc, brush.get());
    // Declared after the brush, so it runs before the brush is freed, even when drawing throws.
    // The protocol's own brush is selected again by the next blit that uses a pattern.
    const ScopeExit deselect([&] { SelectBrush(dc, nullptr); });
    draw();
}

RECT GdiPainter::SolidFill(HGDC& dc, const RECT& rect, const _QWColor* color, bool clip) {
    // Without a colour, the one of the last fill that brought one is used again.
    if (color)
        fillColor_ = *color;
    RECT filled = rect;
    WithTemporaryBrush(dc, fillColor_, [&] {
        // DrawPath may have left another mix mode in the context.
        Graph().GraphSetRop2(&dc, kMixCopyPen);
        // The clip region is not needed here: FillClipped fills a region that is already clipped,
        // and the other fill is meant to ignore it.
        SelectClip(dc, nullptr);
        if (clip && clip_)
            filled = FillClipped(dc, rect);
        else
            Graph().GraphFillRect(&dc, &rect);
    });
    return filled;
}

HostPtr<HostRegion> GdiPainter::Blit(HGDC& dc, HGDC& source, const CopyRects& copy, uint8_t rop3, bool* succeeded) {
    PrepareBlit(dc, rop3);
    const RECT& to = copy.destination;
    HostRegion* unavailable = nullptr;
    const int32_t result = Graph().GraphBitBlt(&dc, to.left, to.top, Width(to), Height(to), &source, copy.source.left,
                                               copy.source.top, rop3, &unavailable);
    if (succeeded)
        *succeeded = result == 0;
    // The caller owns the region, which is handed over whether or not the blit succeeded.
    return HostPtr<HostRegion>(unavailable);
}

void GdiPainter::BlitWithoutSource(HGDC& dc, const RECT& rect, uint8_t rop3) {
    PrepareBlit(dc, rop3);
    // The host wants a source context even for an operation that reads none, so it gets the
    // destination itself at the same place.
    Graph().GraphBitBlt(&dc, rect.left, rect.top, Width(rect), Height(rect), &dc, rect.left, rect.top, rop3, nullptr);
}

void GdiPainter::BlitBitmap(HGDC& dc, const SourceBitmap& bitmap, const CopyRects& copy, uint8_t rop3) {
    PrepareBlit(dc, rop3);
    BlitDib(dc, bitmap, copy, rop3);
}

bool GdiPainter::CopyPicture(HGDC& dc, const SourceBitmap& bitmap, const CopyRects& copy) {
    SelectClip(dc, nullptr);
    return BlitDib(dc, bitmap, copy, kRop3SourceCopy);
}

void GdiPainter::DrawGlyphs(HGDC& dc, const GlyphMask& mask, const CopyRects& copy) {
    SelectClip(dc, clip_.get());
    // Opaque text copies the mask in its two colours. Otherwise a black and white mask lets the
    // text colour through as a brush where there is ink, and leaves the other pixels alone.
    if (opaqueText_)
        BlitMask(dc, mask, copy, textColor_, textBackgroundColor_, kRop3SourceCopy);
    else
        WithTemporaryBrush(dc, textColor_, [&] { BlitMask(dc, mask, copy, kBlack, kWhite, kRop3BrushThroughMask); });
}

void GdiPainter::DrawPath(HGDC& dc, const _QWPath& path) {
    // The pen colour travels as the context's text colour, which BlitDib overwrites for monochrome
    // bitmaps, so it is set for each path.
    Graph().GraphSetTextColor(&dc, penColor_);
    Graph().GraphSetRop2(&dc, mixMode_);
    SelectClip(dc, clip_.get());
    HostPen pen(dc);
    WalkPath(path, pen);
}

void GdiPainter::GradientFill(HGDC& dc, uint8_t mode, std::span<const _QWGradientVertex> vertices, uint32_t meshCount,
                              const void* mesh) {
    SelectClip(dc, clip_.get());
    Graph().GraphGradientFill(&dc, vertices.data(), static_cast<uint32_t>(vertices.size()), mesh, meshCount, mode);
}

void GdiPainter::SelectClip(HGDC& dc, HostRegion* region) {
    if (selectedClip_ == region)
        return;
    Graph().GraphSelectClipRgn(&dc, region);
    selectedClip_ = region;
    // Freed only now that the host has let go of it.
    replacedClip_.reset();
}

void GdiPainter::SelectBrush(HGDC& dc, HostBrush* brush) {
    if (selectedBrush_ == brush)
        return;
    // A context that was only lent has forgotten the origin.
    if (brush && brush == patternBrush_.get())
        Graph().GraphSetBrushOrg(&dc, patternOrigin_.x, patternOrigin_.y);
    Graph().GraphSelectBrush(&dc, brush);
    selectedBrush_ = brush;
}

void GdiPainter::PrepareBlit(HGDC& dc, uint8_t rop3) {
    SelectClip(dc, clip_.get());
    // Selected only on demand, since temporary brushes and Leave take it out. Other operations
    // leave the brush as it is.
    if (Rop3UsesPattern(rop3))
        SelectBrush(dc, usePatternBrush_ ? patternBrush_.get() : solidBrush_.get());
}

HostPtr<HostRegion> GdiPainter::IntersectWithClip(const RECT& rect) const {
    HostPtr<HostRegion> region = Required(CreateHostRegion(rect));
    Graph().GraphCombineRgn(region.get(), clip_.get(), RegionCombineMode::Intersection, region.get());
    return region;
}

RECT GdiPainter::FillClipped(HGDC& dc, const RECT& rect) {
    // Needs a clip region. When that lies wholly inside the rectangle, it is filled directly,
    // without building an intersection.
    if (const std::optional<RECT> box = GetRegionBox(clip_.get()); box && RectContainsRect(rect, *box)) {
        Graph().GraphFillRgn(&dc, clip_.get());
        return *box;
    }
    const HostPtr<HostRegion> common = IntersectWithClip(rect);
    Graph().GraphFillRgn(&dc, common.get());
    // With no box to be had, the whole rectangle is reported, too much rather than too little.
    return GetRegionBox(common.get()).value_or(rect);
}

}  // namespace tev::gfx

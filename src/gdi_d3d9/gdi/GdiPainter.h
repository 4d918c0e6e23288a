#pragma once

#include <span>

#include "core/Rect.h"
#include "core/host/Host.h"
#include "gdi_d3d9/gdi/GlyphMask.h"

namespace tev::gfx {

// The pixels that a blit or a picture brings along.
struct SourceBitmap {
    _QWBitmapInfo info;
    const void* bits = nullptr;
    uint32_t pitch = 0;     // 0: rows are padded to four bytes
    uint32_t capacity = 0;  // the bytes at `bits`; 0 when not known

    RECT Bounds() const { return RectFromSize(info.width, info.height); }
    uint64_t RowBytes() const;
    // Whether the host may be handed all of it: every row, at the pitch that it assumes.
    bool HostCanReadAll() const;
    // Whether every pixel of its bounds can be read and given a colour.
    bool IsValid() const;
};

// The protocol's drawing state, and drawing with it through the host's graphics table. It tracks what it has selected
// into the device context, so it must Leave one context before it is given another.
// Rectangles come clipped to the surface and to their source, and are not empty.
class GdiPainter {
public:
    // Takes the clip region and the brush out of the context.
    void Leave(HGDC& dc);

    // Null for no clipping.
    void SetClip(HostPtr<HostRegion> region);
    // The box around what the clip region leaves of the rectangle.
    RECT ClippedBox(const RECT& rect) const;

    void NewSolidBrush(HGDC& dc, _QWColor color);
    void NewPatternBrush(HGDC& dc, const void* bits, const _QWBitmapInfo& info, _QWPoint origin);

    void ToggleTextMode() { opaqueText_ = !opaqueText_; }
    void SetTextColor(_QWColor color) { textColor_ = color; }
    void SetTextBackgroundColor(_QWColor color) { textBackgroundColor_ = color; }
    // Takes over the colour and the mix mode that the path brings.
    void SetPen(_QWPath& path);

    // Returns the box around what was filled.
    RECT SolidFill(HGDC& dc, const RECT& rect, const _QWColor* color, bool clip);
    // Returns the part of the destination whose source the host did not have, if any.
    HostPtr<HostRegion> Blit(HGDC& dc, HGDC& source, const CopyRects& copy, uint8_t rop3, bool* succeeded = nullptr);
    void BlitWithoutSource(HGDC& dc, const RECT& rect, uint8_t rop3);
    void BlitBitmap(HGDC& dc, const SourceBitmap& bitmap, const CopyRects& copy, uint8_t rop3);
    // Ignores the clip region.
    bool CopyPicture(HGDC& dc, const SourceBitmap& bitmap, const CopyRects& copy);
    void DrawGlyphs(HGDC& dc, const GlyphMask& mask, const CopyRects& copy);
    void DrawPath(HGDC& dc, const _QWPath& path);
    void GradientFill(HGDC& dc, uint8_t mode, std::span<const _QWGradientVertex> vertices, uint32_t meshCount,
                      const void* mesh);

private:
    static constexpr uint32_t kMixCopyPen = 1;

    void SelectClip(HGDC& dc, HostRegion* region);
    void SelectBrush(HGDC& dc, HostBrush* brush);
    void PrepareBlit(HGDC& dc, uint8_t rop3);
    HostPtr<HostRegion> IntersectWithClip(const RECT& rect) const;
    RECT FillClipped(HGDC& dc, const RECT& rect);
    template <class Draw>
    void WithTemporaryBrush(HGDC& dc, _QWColor color, Draw draw);

    HostPtr<HostRegion> clip_;
    HostPtr<HostRegion> replacedClip_;  // kept for as long as it is selected
    HostRegion* selectedClip_ = nullptr;

    HostPtr<HostBrush> solidBrush_;
    _QWColor solidBrushColor_ = {};
    HostPtr<HostBrush> patternBrush_;
    _QWPoint patternOrigin_ = {};
    bool usePatternBrush_ = false;
    HostBrush* selectedBrush_ = nullptr;

    bool opaqueText_ = false;
    _QWColor textColor_ = {};
    _QWColor textBackgroundColor_ = {};
    _QWColor fillColor_ = {};
    _QWColor penColor_ = {};
    uint32_t mixMode_ = kMixCopyPen;
};

}  // namespace tev::gfx

/*
 * Carries out the host's drawing commands on one surface, through a host device context. The
 * primary surface borrows the screen's context, while any other owns a compatible context with its
 * own bitmap selected into it. A command takes the renderer's lock, checks and clips its
 * rectangles, lets painter_ draw and then records what changed for presenting and copying. Brush,
 * clip, palette and text colors arrive in commands of their own and stay in force for later
 * drawing. Source areas the host cannot supply are reported back, so that it can send them again.
 */
#include "gdi_d3d9/gdi/GDISurface.h"

#include "core/PixelFormats.h"
#include "core/RectReports.h"
#include "gdi_d3d9/gdi/GDIBitmap.h"
#include "gdi_d3d9/gdi/PathWalk.h"
#include "renderer/DrawRules.h"
#include "renderer/Profile.h"

namespace tev::gfx {
namespace {

// Shared, because the helpers of CmdBitBlt log under the name of the command.
constexpr char kCmdBitBlt[] = "tev::gfx::GDISurface::CmdBitBlt";
constexpr size_t kPaletteSize = 256;
// CreateHostRegion is given at most this many rectangles at a time.
constexpr size_t kRectsPerRegion = 16;

// The sizes are 64 bits wide so that an unsigned 32-bit width from the host does not turn negative
// on the way in.
RECT RectAt(const _QWPoint& point, int64_t width, int64_t height) {
    return RectFromPositionSize(point.x, point.y, width, height);
}

bool RefuseRegion(const char* name, const RECT& rect) {
    return Refuse("%s: invalid region [%d,%d,%d,%d].", name, rect.left, rect.top, rect.right, rect.bottom);
}

// Clips both ends of a copy. One of which nothing is left is an error.
std::optional<CopyRects> ClipCopy(const char* name, const RECT& sourceBounds, const RECT& bounds, const RECT& source,
                                  const RECT& destination) {
    // An empty destination is refused before clipping, with a shorter message that names it alone.
    if (IsEmpty(destination)) {
        RefuseRegion(name, destination);
        return std::nullopt;
    }
    const std::optional<CopyRects> copy = IntersectRectsLogged(sourceBounds, bounds, source, destination);
    if (!copy) {
        LogError(
            "%s: invalid region src [%d,%d,%d,%d], in bounds [%d,%d,%d,%d], dst [%d,%d,%d,%d], in bounds [%d,%d,%d,%d]",
            name, source.left, source.top, source.right, source.bottom, sourceBounds.left, sourceBounds.top,
            sourceBounds.right, sourceBounds.bottom, destination.left, destination.top, destination.right,
            destination.bottom, bounds.left, bounds.top, bounds.right, bounds.bottom);
    }
    return copy;
}

// Longer lists are joined from pieces: 40 rectangles become pieces of 16, 16 and 8. If one piece
// cannot be made the result is null, and what was joined so far is freed.
HostPtr<HostRegion> CreateClipRegion(std::span<const RECT> rects) {
    const auto piece = [&](size_t first) {
        return CreateHostRegion(rects.subspan(first, std::min(kRectsPerRegion, rects.size() - first)));
    };
    HostPtr<HostRegion> whole = piece(0);
    for (size_t first = kRectsPerRegion; whole && first < rects.size(); first += kRectsPerRegion) {
        const HostPtr<HostRegion> next = piece(first);
        if (!next)
            return nullptr;
        // whole is both an operand and the result, so it grows in place, and next is freed at the
        // end of the pass.
        Graph().GraphCombineRgn(whole.get(), next.get(), RegionCombineMode::Union, whole.get());
    }
    return whole;
}

}  // namespace

// Runs the work under the renderer's lock, with false as the fallback result.
template <class Work>
bool GDISurface::Command(const char* name, Work&& work) {
    return renderer_.Locked(name, false, work);
}

template <class Work>
bool GDISurface::DrawingCommand(const char* name, Work&& work) {
    return Command(name, [&] {
        // Tracing and profiling start inside the locked work, so they do not begin until the lock
        // is held.
        TRACE_ENTRY_EXIT(name, id_);
        const Profile profile(GdiStatistics());
        return work();
    });
}

// Work may use textTracking_ without a check, since it is not called when there is no tracker. The
// host gets the result as a plain number.
template <class Work>
int32_t GDISurface::TextCommand(const char* name, Work&& work) {
    return static_cast<int32_t>(renderer_.Locked(name, TextResult::Unavailable, [&] {
        const Profile profile(renderer_.GetStatistics());
        return textTracking_ ? work() : TextResult::Unavailable;
    }));
}

GDISurface::~GDISurface() {
    // Named with its class, because a destructor does not dispatch to an override in a derived
    // class.
    GDISurface::Terminate();
}

bool GDISurface::Initialize(uint32_t id, uint32_t width, uint32_t height, _Colorspace colorspace) {
    return InitializeAs("tev::gfx::GDISurface::Initialize", id, width, height, colorspace);
}

bool GDISurface::InitializeAs(const char* name, uint32_t id, uint32_t width, uint32_t height, _Colorspace colorspace) {
    return Command(name, [&] {
        // Set before CreatePixels, which takes the bitmap's size from them. The teardown it starts
        // with leaves these three alone.
        id_ = id;
        width_ = width;
        height_ = height;
        if (!CreatePixels(colorspace))
            return false;
        // Text tracking comes after the pixels, because CreatePixels calls Terminate, and that
        // would drop the tracker again.
        return !tracksText_ || InitializeTextTracking(width, height) ||
               Refuse("%s :: InitializeTextTracking failed.", name);
    });
}

bool GDISurface::InitializeTextTracking(uint32_t width, uint32_t height) {
    return CreateTextTrackingObj() && textTracking_->Initialize(width, height) == TextResult::Done;
}

// Without a bitmap the surface still counts as initialized, and the failure is only logged. If
// there is no device context either, WithContext refuses the drawing.
bool GDISurface::CreatePixels(_Colorspace colorspace) {
    // Frees what an earlier Initialize made, and leaves dc_ null for the checks below.
    GDISurface::Terminate();
    HGDC* const screen = GetScreenHGDC();
    // ownDc_ stays empty for the primary surface, so Terminate does not release the screen's
    // context.
    if (IsPrimary()) {
        dc_ = screen;
        return true;
    }

    Graph().GraphCreateCompatibleDC(screen, &dc_);
    ownDc_.reset(dc_);
    _QWBitmapInfo info = {};
    info.width = width_;
    info.height = height_;
    info.colorspace = ToColorspace(colorspace);
    HostBitmap* bitmap = nullptr;
    // Zero means success. The section is made against the screen but selected into the surface's
    // own context.
    if (dc_ && Graph().GraphCreateDIBSection(screen, &info, nullptr, &bitmap, nullptr) == 0) {
        ownBitmap_.reset(bitmap);
        Graph().GraphSelectBitmap(dc_, bitmap);
    } else {
        // The host would only send the pixels again, and there would still be nowhere to put them.
        TRACE_ERROR("no bitmap for surface", id_, width_, height_);
        // ReportUnavailableSource then takes the surface as already flagged and does not set isNew
        // for it.
        reportedUnavailable_ = true;
    }
    return true;
}

bool GDISurface::CreateTextTrackingObj() {
    // An existing tracker is kept; its Initialize, called next, sets the size.
    if (!textTracking_)
        textTracking_ = std::make_unique<TextTracking>(static_cast<TextTracking::Owner&>(*this));
    return true;
}

void GDISurface::Terminate() {
    LockedTeardown("tev::gfx::GDISurface::Terminate", [&] {
        // The painter has to leave the context while it still exists, and before ResetState
        // replaces the painter.
        if (dc_)
            painter_.Leave(*dc_);
        ResetState();
        // A bitmap cannot be deleted while it is selected into a context, so it is deselected,
        // then freed, and the context goes last. The primary surface owns no bitmap, so the
        // screen's selection is left alone. A second call finds everything null and frees nothing.
        if (ownBitmap_)
            Graph().GraphSelectBitmap(dc_, nullptr);
        ownBitmap_.reset();
        ownDc_.reset();
        dc_ = nullptr;
    });
}

void GDISurface::ResetState() {
    // A fresh painter has none of the old brush, pen, clip or text state, so the host has to send
    // them again.
    painter_ = {};
    textTracking_.reset();
    paletteChanged_ = reportedUnavailable_ = false;
}

// Both rectangles are ignored here, because one context serves the whole surface for reading and
// drawing.
bool GDISurface::WithContext(const RECT& /*read*/, const RECT& /*drawn*/, const PaintWork& work) {
    if (dc_)
        return work(*dc_);
    TRACE_ERROR("no device context for surface", id_);
    return false;
}

bool GDISurface::CmdChangePalette(uint8_t first, const _QWPaletteEntry* entries, uint16_t count) {
    return Command("tev::gfx::GDISurface::CmdChangePalette", [&] {
        // A null array is accepted only as an empty change.
        if (!entries)
            return count == 0;
        // Entries past the end of the palette are dropped: with first 250 and count 10, only 256 -
        // 250 = 6 are used.
        ChangePalette(first, {entries, std::min<size_t>(count, kPaletteSize - first)});
        return true;
    });
}

void GDISurface::ChangePalette(uint8_t first, std::span<const _QWPaletteEntry> entries) {
    if (dc_)
        Graph().GraphSetPaletteEntries(dc_, first, static_cast<uint32_t>(entries.size()), entries.data(), 0);
    // Marked even without a context. The new entries are put into effect later, by
    // CmdRealizePalette.
    paletteChanged_ = true;
}

bool GDISurface::CmdRealizePalette() {
    return Command("tev::gfx::GDISurface::CmdRealizePalette", [&] {
        // The exchange comes first, so the mark is cleared whether or not there is a context, and
        // one change is realized at most once.
        if (std::exchange(paletteChanged_, false) && dc_)
            Graph().GraphRealizePalette(dc_);
        return true;
    });
}

bool GDISurface::CmdChangeNullClipRegion() {
    return Command("tev::gfx::GDISurface::CmdChangeNullClipRegion", [&] {
        painter_.SetClip(nullptr);
        return true;
    });
}

bool GDISurface::CmdChangeSimpleClipRegion(const _QWRect* rect) {
    return Command("tev::gfx::GDISurface::CmdChangeSimpleClipRegion",
                   [&] { return rect && ChangeClipRegion({rect, 1}); });
}

bool GDISurface::CmdChangeComplexClipRegion(uint32_t count, const _QWRect* rects) {
    // A null array is fine with a count of zero, which gives an empty list.
    return Command("tev::gfx::GDISurface::CmdChangeComplexClipRegion",
                   [&] { return (rects || count == 0) && ChangeClipRegion({rects, count}); });
}

bool GDISurface::ChangeClipRegion(std::span<const RECT> rects) {
    HostPtr<HostRegion> region = CreateClipRegion(rects);
    // Tested before the move, which leaves region null.
    const bool made = region != nullptr;
    painter_.SetClip(std::move(region));
    return made;
}

bool GDISurface::CmdNewSolidBrush(_QWColor color) {
    return Command("tev::gfx::GDISurface::CmdNewSolidBrush", [&] {
        // The rectangle is empty because making a brush touches no pixels; Paint is needed here
        // for the device context.
        return Paint({}, [&](HGDC& dc) {
            painter_.NewSolidBrush(dc, color);
            return true;
        });
    });
}

bool GDISurface::CmdNewPatternBrush(const void* bits, const _QWBitmapInfo* info, int32_t originX, int32_t originY) {
    return Command("tev::gfx::GDISurface::CmdNewPatternBrush", [&] {
        // info is tested before it is read, and the bits must be valid for it before a brush is
        // made from them.
        return info && SourceBitmap{*info, bits}.IsValid() && Paint({}, [&](HGDC& dc) {
                   painter_.NewPatternBrush(dc, bits, *info, {originX, originY});
                   return true;
               });
    });
}

bool GDISurface::CmdChangeTextMode() {
    return Command("tev::gfx::GDISurface::CmdChangeTextMode", [&] {
        // The command carries no value, so the mode depends on how many of these have arrived: one
        // skipped or repeated would leave it reversed.
        painter_.ToggleTextMode();
        return true;
    });
}

bool GDISurface::CmdChangeTextColor(const _QWColor* color) {
    // The pointer is tested before the lock is taken.
    return color && Command("tev::gfx::GDISurface::CmdChangeTextColor", [&] {
               painter_.SetTextColor(*color);
               return true;
           });
}

bool GDISurface::CmdChangeTextBackgroundColor(const _QWColor* color) {
    return color && Command("tev::gfx::GDISurface::CmdChangeTextBackgroundColor", [&] {
               painter_.SetTextBackgroundColor(*color);
               return true;
           });
}

bool GDISurface::CmdTextOut(_QWTextOut* text) {
    return DrawingCommand("tev::gfx::GDISurface::CmdTextOut", [&] {
        if (!text)
            return false;
        const RECT box = text->box;
        // Text with an empty box counts as drawn and is recorded with an empty rectangle; no mask
        // is built.
        if (Width(box) == 0 || Height(box) == 0)
            return RecordDrawing(true, {}, nullptr);
        const std::optional<GlyphMask> mask = BuildGlyphMask(*text);
        if (!mask) {
            TRACE_ERROR("glyphs do not fit their box", box, text->glyphCount);
            return RecordDrawing(false, {}, nullptr);
        }

        // The source is in the mask's own coordinates: a box [100,50,180,70] gives the source
        // [0,0,80,20].
        CopyRects copy = {RectFromSize(Width(box), Height(box)), box};
        // Text that lies wholly off the surface has nothing to paint and counts as drawn.
        const bool drawn =
            !ClipTogether(Bounds(), copy.destination, copy.source) || Paint(copy.destination, [&](HGDC& dc) {
                painter_.DrawGlyphs(dc, *mask, copy);
                return true;
            });
        // The host is told the whole box, not the clipped part, and an empty rectangle if painting
        // failed.
        return RecordDrawing(drawn, drawn ? box : RECT{}, nullptr);
    });
}

bool GDISurface::CmdDrawPath(_QWPath* path) {
    return DrawingCommand("tev::gfx::GDISurface::CmdDrawPath", [&] {
        const std::optional<RECT> bounds = path ? PathBounds(*path) : std::nullopt;
        if (!bounds)
            return false;
        // The pen comes from the path itself, so it is set anew for each path before drawing.
        painter_.SetPen(*path);
        // The pixels touched are kept apart from the bounds: these clip the painting, while the
        // bounds are what is recorded for the host.
        const RECT touched = OnSurface(PixelsWithin(*bounds));
        const bool drawn = Paint(touched, [&](HGDC& dc) {
            painter_.DrawPath(dc, *path);
            return true;
        });
        if (drawn && !IsEmpty(touched))
            RecordPathPixels(touched);
        return RecordDrawing(drawn, *bounds, nullptr);
    });
}

// The host is told a path's bounds, which leave out its last row and column, and so the whole of a horizontal line.
void GDISurface::RecordPathPixels(const RECT& pixels) {
    // Kept out of dirtyRects_ so that the pixels do not mix with the rectangles reported to the
    // host; GetChangedRects joins the two. The primary surface also tells the present device, or
    // the last row and column would not be shown.
    pathPixels_.push_back(pixels);
    if (PresentDevice* const device = renderer_.GetPresentDevice(); device && IsPrimary())
        device->AddDirtyRect(pixels, false);
}

std::vector<RECT> GDISurface::GetChangedRects() const {
    // A copy, so the caller may sort or change it. The two lists may overlap, as a path is in
    // both.
    std::vector<RECT> changed = dirtyRects_;
    changed.insert(changed.end(), pathPixels_.begin(), pathPixels_.end());
    return changed;
}

void GDISurface::ClearDirtyRects() {
    renderer_.Locked("tev::gfx::GDISurface::ClearDirtyRects", [&] {
        // Both lists are cleared together; a path left behind would be copied again with the next
        // change.
        dirtyRects_.clear();
        pathPixels_.clear();
    });
}

bool GDISurface::CmdGradientFill(uint8_t mode, uint32_t vertexCount, const _QWGradientVertex* vertices,
                                 uint32_t meshCount, const void* mesh) {
    return DrawingCommand("tev::gfx::GDISurface::CmdGradientFill", [&] {
        // A null array is allowed only with a count of zero.
        if ((vertexCount > 0 && !vertices) || (meshCount > 0 && !mesh))
            return false;
        const RECT bounds = VertexBounds({vertices, vertexCount});
        const bool drawn = Paint(OnSurface(PixelsWithin(bounds)), [&](HGDC& dc) {
            painter_.GradientFill(dc, mode, {vertices, vertexCount}, meshCount, mesh);
            return true;
        });
        // The bounds are recorded whatever came of the painting; a failure shows in the return
        // value alone.
        RecordDrawing(true, bounds, nullptr);
        return drawn;
    });
}

bool GDISurface::CmdSolidFill(const _QWRect* rect, const _QWColor* color, uint8_t clip, const _QWDrawHint* hint) {
    static constexpr char kName[] = "tev::gfx::GDISurface::CmdSolidFill";
    return DrawingCommand(kName, [&] {
        if (!rect)
            return false;
        // Only inverted rectangles are refused here; an empty one goes on.
        if (IsInverted(*rect))
            return RefuseRegion(kName, *rect);
        RECT filled = OnSurface(*rect);
        // SolidFill narrows filled to what the painter reports as filled, and that is what gets
        // recorded.
        const bool drawn = SolidFill(filled, color, clip);
        return RecordDrawing(drawn, drawn ? filled : RECT{}, hint);
    });
}

bool GDISurface::SolidFill(RECT& rect, const _QWColor* color, uint8_t clip) {
    // A copy, because the work overwrites rect with the painter's answer while Paint still refers
    // to the area asked for.
    const RECT wanted = rect;
    return Paint(wanted, [&](HGDC& dc) {
        rect = painter_.SolidFill(dc, wanted, color, clip != 0);
        return true;
    });
}

bool GDISurface::CmdSrcToSrcBitBlt(const _QWPoint* destination, const _QWPoint* source, uint32_t width, uint32_t height,
                                   uint8_t rop3, _QWInvalidSource* report, const _QWDrawHint* hint) {
    static constexpr char kName[] = "tev::gfx::GDISurface::CmdSrcToSrcBitBlt";
    return DrawingCommand(kName, [&] {
        if (!destination || !source)
            return false;
        // Source and destination are on the same surface, so both are clipped to the same bounds.
        const std::optional<CopyRects> copy =
            ClipCopy(kName, Bounds(), Bounds(), RectAt(*source, width, height), RectAt(*destination, width, height));
        return copy && RecordDrawing(SrcToSrcBlit(*copy, rop3, report), copy->destination, hint);
    });
}

// Goes through WithContext and not Paint, because the area read has to be named as well as the
// area drawn. The work returns true even if the blit did not succeed; that outcome only decides
// whether a report is made.
bool GDISurface::SrcToSrcBlit(const CopyRects& copy, uint8_t rop3, _QWInvalidSource* report) {
    const auto work = [&](HGDC& dc) {
        bool succeeded = false;
        const HostPtr<HostRegion> unavailable = painter_.Blit(dc, dc, copy, rop3, &succeeded);
        if (succeeded && !reportedUnavailable_)
            ReportUnavailableSource(unavailable.get(), report);
        return true;
    };
    // std::ref passes the lambda without copying it, which is sound because the work is run before
    // this function returns.
    return WithContext(copy.source, copy.destination, std::ref(work));
}

bool GDISurface::CmdBitBlt(const _QWRect* sourceRect, const _QWRect* destinationRect, _QWPoint destinationPoint,
                           uint8_t flags, GfxSurface* sourceSurface, const _QWBitmapInfo* info, const void* bits,
                           uint32_t pitch, uint8_t rop3, _QWInvalidSource* report, const _QWDrawHint* hint) {
    return DrawingCommand(kCmdBitBlt, [&] {
        const bool fromSurface = flags & BitBltFlags::kSourceSurface;
        GDISurface* const sibling = fromSurface ? Sibling(sourceSurface) : nullptr;
        // A blit from a surface needs a sibling, any other needs info. This is checked before
        // looking at whether rop3 uses a source, so it holds for those that do not as well.
        if (!SupportsBlit(rop3) || (fromSurface ? !sibling : !info)) {
            TRACE_ERROR("blit refused", id_, flags, rop3);
            return false;
        }
        if (!Rop3UsesSource(rop3))
            return destinationRect && BitBltWithoutSource(*destinationRect, rop3, hint);

        // info may be null when the source is a surface, so it is read only without a sibling.
        const BlitSource source = {sibling, {sibling ? _QWBitmapInfo{} : *info, bits, pitch}};
        if (!sibling && !source.bitmap.IsValid()) {
            TRACE_ERROR("invalid bitmap", info->width, info->height, info->colorspace, pitch);
            return false;
        }
        // A source rectangle counts only if its flag is set; otherwise the pointer is ignored even
        // when it is not null.
        const std::optional<CopyRects> copy =
            GetCmdBitBltRects(source, flags & BitBltFlags::kSourceRect ? sourceRect : nullptr, destinationPoint);
        // BitBltWithSource clips its own copy of the rectangles, so the destination recorded here
        // is the unclipped one.
        return copy && RecordDrawing(BitBltWithSource(source, *copy, rop3, report), copy->destination, hint);
    });
}

// Both ends, not yet clipped. Without a source rectangle the whole source is meant.
std::optional<CopyRects> GDISurface::GetCmdBitBltRects(const BlitSource& source, const RECT* sourceRect,
                                                       _QWPoint destination) {
    // A bitmap of 64 by 32 drawn at (10,20) without a source rectangle gives the source
    // [0,0,64,32] and the destination [10,20,74,52].
    const RECT from = sourceRect ? *sourceRect : source.Bounds();
    // A rectangle that misses its bitmap is an error, but an empty one is not. For a source
    // surface the miss is let through, to be reported later.
    const bool missesBitmap = !source.surface && !IsEmpty(from) && !Intersects(from, source.Bounds());
    if (IsInverted(from) || missesBitmap) {
        RefuseRegion(kCmdBitBlt, from);
        return std::nullopt;
    }
    return CopyRects{from, RectAt(destination, Width(from), Height(from))};
}

bool GDISurface::BitBltWithSource(const BlitSource& source, CopyRects copy, uint8_t rop3, _QWInvalidSource* report) {
    // Nothing left on the surface is a success, not an error. The first clip is led by the
    // destination; the one for a bitmap swaps the arguments and is led by the source.
    if (!ClipTogether(Bounds(), copy.destination, copy.source))
        return true;
    // What lies outside a source surface is for the host to report as unavailable.
    if (source.surface)
        return BlitSurface(*source.surface, copy, rop3, report);
    return !ClipTogether(source.Bounds(), copy.source, copy.destination) || BlitBitmap(source.bitmap, copy, rop3);
}

bool GDISurface::BitBltWithoutSource(const RECT& rect, uint8_t rop3, const _QWDrawHint* hint) {
    if (IsInverted(rect))
        return RefuseRegion(kCmdBitBlt, rect);
    const RECT visible = OnSurface(rect);
    const bool drawn = IsEmpty(visible) || Paint(visible, [&](HGDC& dc) {
                           painter_.BlitWithoutSource(dc, visible, rop3);
                           return true;
                       });
    // The whole rectangle is recorded, though only its visible part was painted.
    return RecordDrawing(drawn, rect, hint);
}

bool GDISurface::BlitSurface(GDISurface& source, const CopyRects& copy, uint8_t rop3, _QWInvalidSource* report) {
    return source.dc_ && Paint(copy.destination, [&](HGDC& dc) {
               // The report is made by the source, since its id and size are the ones the host
               // needs in order to send the pixels again.
               source.ReportUnavailableSource(painter_.Blit(dc, *source.dc_, copy, rop3).get(), report);
               return true;
           });
}

bool GDISurface::BlitBitmap(const SourceBitmap& bitmap, const CopyRects& copy, uint8_t rop3) {
    return Paint(copy.destination, [&](HGDC& dc) {
        painter_.BlitBitmap(dc, bitmap, copy, rop3);
        return true;
    });
}

// Null for anything but a surface of the same renderer.
GDISurface* GDISurface::Sibling(GfxSurface* surface) const {
    Surface* const own = FromHost(surface);
    // The cast relies on the renderer test: the surfaces of this renderer are GDISurfaces, as
    // GDIRenderer::CreateSurface makes them.
    return own && &own->GetRenderer() == &renderer_ ? static_cast<GDISurface*>(own) : nullptr;
}

// An off-screen surface is flagged once in its life, and the host then sends all of it again.
void GDISurface::ReportUnavailableSource(HostRegion* unavailable, _QWInvalidSource* report) {
    // A surface once flagged goes on to fill in its id and size in later reports, even if nothing
    // was unavailable this time.
    if (!report || (!unavailable && !reportedUnavailable_))
        return;
    // The primary surface is not flagged, so it gets here only with a region, and it reports that
    // region's box each time.
    if (IsPrimary()) {
        Graph().GraphGetRgnBox(unavailable, &report->destination);
        report->isNew = 1;
    } else if (!std::exchange(reportedUnavailable_, true)) {
        report->isNew = 1;
    }
    report->surfaceId = id_;
    report->surfaceWidth = width_;
    report->surfaceHeight = height_;
}

bool GDISurface::Render(const _QWPoint* destination, const _QWPoint* source, uint32_t width, uint32_t height,
                        IDecodeBuffer* picture, const _QWDrawHint* hint) {
    return Command("tev::gfx::GDISurface::Render", [&] {
        const Profile profile(renderer_.GetStatistics());
        if (!destination || !source || width == 0 || height == 0 || !picture || !picture->GetResource()) {
            TRACE_ERROR("no picture", id_, width, height);
            return false;
        }
        const DecodeBufferInfo frame = FrameInfoOf(*picture);
        const bool inMemory = picture->GetType() == DecodeBufferSystem;
        // Only what lies in system memory is read here.
        const SourceBitmap bitmap = {frame.frame, picture->GetResource(), frame.pitch, inMemory ? frame.capacity : 0};
        // A picture in memory needs a pitch and valid bits. Any other kind is accepted only by a
        // surface that takes GPU pictures.
        if (inMemory ? frame.pitch == 0 || !bitmap.IsValid() : !TakesGpuPictures()) {
            TRACE_ERROR("unusable picture", id_, inMemory, frame.pitch);
            return false;
        }

        const std::optional<CopyRects> copy =
            GetCmdRenderRects(bitmap, RectAt(*source, width, height), RectAt(*destination, width, height));
        if (!copy)
            return false;
        // Nothing is painted here for such a picture; the surface is only told which area it
        // covers.
        if (!inMemory)
            OnDrawnOnGpu(copy->destination);
        // The tracker hears of the area only if the drawing was recorded with success.
        return RecordDrawing(!inMemory || DrawPicture(bitmap, *copy), copy->destination, hint) &&
               TextTrackingAddDirtyRegion(hint, nullptr, &copy->destination, 1);
    });
}

// A picture in system memory is read only within its capacity.
std::optional<CopyRects> GDISurface::GetCmdRenderRects(const SourceBitmap& picture, const RECT& source,
                                                       const RECT& destination) const {
    static constexpr char kName[] = "tev::gfx::GDISurface::GetCmdRenderRects";
    std::optional<CopyRects> copy = ClipCopy(kName, picture.Bounds(), Bounds(), source, destination);
    // The clipped source is what is measured, so rows that were cut off need not be present in the
    // buffer.
    if (copy && !ReadsWithinCapacityLogged(kName, copy->source, BitsPerPixel(picture.info.colorspace), picture.pitch,
                                           picture.capacity))
        copy.reset();
    return copy;
}

bool GDISurface::DrawPicture(const SourceBitmap& picture, const CopyRects& copy) {
    // Unlike the blits, this passes on the painter's own result.
    return Paint(copy.destination, [&](HGDC& dc) { return painter_.CopyPicture(dc, picture, copy); });
}

bool GDISurface::RenderText(const TextTracking::Tile& tile) {
    _QWBitmapInfo info = tile.info;
    // A color table is set only for monochrome tiles. It points into the tile, which has to stay
    // alive during the call.
    info.colorTable = tile.info.colorspace == ColorspaceMonochrome ? tile.colors.data() : nullptr;
    const _QWPoint at = {tile.place.left, tile.place.top};
    const _QWPoint origin = {};
    // The tile's bits start at its own corner: a place of [40,60,56,76] draws the source
    // [0,0,16,16] at (40,60). The zero is the pitch, which the other overload ignores.
    return RenderText(&at, &origin, Width(tile.place), Height(tile.place), 0, &info, tile.bits.data());
}

bool GDISurface::RenderText(const _QWPoint* destination, const _QWPoint* source, uint32_t width, uint32_t height,
                            uint32_t /*pitch*/, const _QWBitmapInfo* info, const void* bits) {
    // Draws without RecordDrawing, so this adds nothing to what the host is told has changed.
    return destination && source && info && bits &&
           DrawPicture({*info, bits}, {RectAt(*source, width, height), RectAt(*destination, width, height)});
}

bool GDISurface::TextTrackingAddDirtyRegion(const _QWDrawHint* hint, const _QWPoint* offset, const _QWRect* rects,
                                            uint8_t count) {
    constexpr uint8_t kMostRects = 31;
    // Success without tracking, as Render makes its own result depend on this call.
    if (!tracksText_)
        return true;
    // With tracking on, a missing hint is a failure, and so is a count outside 1 to 31.
    if (!textTracking_ || !hint || !rects || count == 0 || count > kMostRects)
        return false;
    if (IsNonVideoHint(hint))
        return true;
    textTracking_->AllocBlock({rects, count}, offset ? *offset : _QWPoint{});
    return true;
}

int32_t GDISurface::TextTrackingDrawText(uint32_t x, uint32_t y, const _QWBitmapInfo* info, const void* bits,
                                         uint32_t byteCount) {
    return TextCommand("tev::gfx::GDISurface::TextTrackingDrawText", [&] {
        // Tested first, because the place is worked out from the size in info.
        if (!info)
            return TextResult::Refused;
        const RECT place = OnSurface(RectFromPositionSize(x, y, info->width, info->height));
        return textTracking_->DrawText(place, *info, bits, byteCount);
    });
}

int32_t GDISurface::TextTrackingDeleteText(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    return TextCommand("tev::gfx::GDISurface::TextTrackingDeleteText",
                       [&] { return textTracking_->DeleteText(OnSurface(RectFromPositionSize(x, y, width, height))); });
}

void GDISurface::ResetTextTracking() {
    // Starts the existing tracker again at the surface's present size. Without a tracker nothing
    // happens, and the result is dropped.
    TextCommand("tev::gfx::GDISurface::ResetTextTracking", [&] { return textTracking_->Initialize(width_, height_); });
}

bool GDISurface::FlushText() {
    // A surface that does not track text has nothing to flush and succeeds; one that should but
    // has no tracker fails.
    return Command("tev::gfx::GDISurface::FlushText",
                   [&] { return !tracksText_ || (textTracking_ && textTracking_->Render() == TextResult::Done); });
}

GfxBitmap* GDISurface::CreateGfxBitmap() {
    return renderer_.Locked<GfxBitmap*>("tev::gfx::GDISurface::CreateGfxBitmap", nullptr, [&] {
        // The primary surface owns no bitmap, so the one in the host's current context is looked
        // up, under the lock. It may be null; GDIBitmap checks that at the copy. The caller owns
        // the object returned.
        const HGDC* const host = IsPrimary() ? GetCurrentHGDC() : nullptr;
        return new GDIBitmap(*this, dc_, host ? host->bitmap : ownBitmap_.get());
    });
}

}  // namespace tev::gfx

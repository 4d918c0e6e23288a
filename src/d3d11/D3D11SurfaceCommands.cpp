// The drawing commands of D3D11Surface. Whatever the host sends is clipped here, and nowhere below.
#include <algorithm>

#include "core/RectReports.h"
#include "d3d11/D3D11Surface.h"
#include "renderer/DrawRules.h"
#include "renderer/Profile.h"

namespace tev::gfx {
namespace {

// Any code that uses the source is drawn as a plain copy.
bool AcceptRop3(uint8_t rop3) {
    // Operations whose result depends on the source pass: 0xCC, the plain copy, and 0x88, source
    // AND destination, are accepted and drawn alike, while 0x00, blackness, is logged and refused.
    if (!Rop3UsesSource(rop3))
        TRACE_ERROR("the raster operation uses no source", rop3);
    return Rop3UsesSource(rop3);
}

// The points arrive destination first, but CopyRects holds the source first, hence the swap. Both
// ends get the same size.
CopyRects RectsOf(_QWPoint destination, _QWPoint source, uint32_t width, uint32_t height) {
    return {RectFromPositionSize(source.x, source.y, width, height),
            RectFromPositionSize(destination.x, destination.y, width, height)};
}

std::optional<CopyRects> Clip(const char* function, const CopyRects& rects, const RECT& sourceBounds,
                              const RECT& destinationBounds) {
    const auto& [from, to] = rects;
    const std::optional<CopyRects> clipped = IntersectRectsLogged(sourceBounds, destinationBounds, from, to);
    // The cut-down rectangles serve the log alone: beside each end as given, they show how much of
    // it lies in its bounds. The caller gets no value and must stop.
    if (!clipped) {
        const RECT fromInside = Intersection(from, sourceBounds);
        const RECT toInside = Intersection(to, destinationBounds);
        LogError(
            "%s: invalid region src [%d,%d,%d,%d], in bounds [%d,%d,%d,%d], dst [%d,%d,%d,%d], in bounds "
            "[%d,%d,%d,%d]",
            function, from.left, from.top, from.right, from.bottom, fromInside.left, fromInside.top, fromInside.right,
            fromInside.bottom, to.left, to.top, to.right, to.bottom, toInside.left, toInside.top, toInside.right,
            toInside.bottom);
    }
    return clipped;
}

}  // namespace

template <class Work>
bool D3D11Surface::Draw(const char* name, Work&& work) {
    // gpu_ is tested under the lock, so a command body run through here may use it without a check
    // of its own. Palette and clip commands go straight to Locked and do not need it.
    return renderer_.Locked(name, false, [&] {
        const Profile profile(renderer_.GetStatistics());
        return gpu_ && work();
    });
}

bool D3D11Surface::CmdChangePalette(uint8_t first, const _QWPaletteEntry* entries, uint16_t count) {
    return renderer_.Locked(__func__, false, [&] {
        if (!entries)
            return count == 0;
        // Entries past the end of the palette are dropped and the call still succeeds: with a
        // palette of 256, first 250 and count 10 store six.
        std::copy_n(entries, std::min<size_t>(count, palette_.size() - first), palette_.begin() + first);
        return true;
    });
}

bool D3D11Surface::CmdChangeNullClipRegion() {
    return renderer_.Locked(__func__, false, [&] {
        clipRegion_.reset();
        return true;
    });
}

bool D3D11Surface::CmdChangeSimpleClipRegion(const _QWRect* rect) {
    return renderer_.Locked(__func__, false, [&] {
        if (!rect)
            return false;
        // The old region goes before the new one is made, so after a failure there is none, and a
        // fill that asks for clipping is then limited just by the surface bounds.
        clipRegion_.reset();
        clipRegion_ = CreateHostRegion(*rect);
        return clipRegion_ != nullptr;
    });
}

bool D3D11Surface::CmdSolidFill(const _QWRect* rect, const _QWColor* color, uint8_t clip, const _QWDrawHint* hint) {
    return Draw(__func__, [&] {
        // A rectangle wholly off the surface is a failure, unlike one that clipping leaves empty,
        // which succeeds below without drawing.
        if (!rect || !Intersects(*rect, drawable_)) {
            TRACE_ERROR("the fill is outside the surface", id_);
            return false;
        }
        // A null color repeats the last one. A new color is kept even if the fill then fails or
        // draws nothing.
        if (color)
            lastSolidColor_ = *color;
        const std::optional<RECT> box = clip == 1 && clipRegion_ ? ClipToRegion(*rect) : *rect;
        if (!box)
            return false;
        // The box can still reach past the surface: the given rectangle is not cut yet, and a
        // region's own box may be returned as it is.
        const RECT filled = Intersection(*box, drawable_);
        if (IsEmpty(filled))
            return true;
        // Uploads still waiting belong to earlier commands; run after the fill, they would paint
        // over it.
        if (!gpu_->uploads.PerformPendingOperations())
            return false;
        // What was saved under this area is no longer what lies beneath it, so a later scroll must
        // not bring it back.
        gpu_->copies.RemoveSavedRects(filled);
        if (!gpu_->fills.Render(filled, {lastSolidColor_.red, lastSolidColor_.green, lastSolidColor_.blue})) {
            TRACE_ERROR("the fill failed", id_, width_, height_);
            return false;
        }
        PushDirtyRect(filled, hint);
        return true;
    });
}

// The box of what the clip region leaves of the rectangle; nothing when the host fails.
std::optional<RECT> D3D11Surface::ClipToRegion(const RECT& rect) const {
    const std::optional<RECT> box = GetRegionBox(clipRegion_.get());
    // If the region's box lies inside the rectangle, the rectangle cuts nothing off and the box is
    // already the answer: [10,10,50,50] within [0,0,100,100] needs no second region.
    if (!box || RectContainsRect(rect, *box))
        return box;
    const HostPtr<HostRegion> common = CreateHostRegion(Intersection(rect, drawable_));
    if (!common)
        return std::nullopt;
    // The new region is both an operand and the result, so clipRegion_ stays as it was. Zero means
    // success here, unlike in the Win32 CombineRgn, where zero is the error value.
    const int32_t result =
        Graph().GraphCombineRgn(common.get(), common.get(), RegionCombineMode::Intersection, clipRegion_.get());
    if (result != 0) {
        TRACE_ERROR("GraphCombineRgn failed", result);
        return std::nullopt;
    }
    return GetRegionBox(common.get());
}

bool D3D11Surface::CmdSrcToSrcBitBlt(const _QWPoint* destination, const _QWPoint* source, uint32_t width,
                                     uint32_t height, uint8_t rop3, _QWInvalidSource* /*report*/,
                                     const _QWDrawHint* hint) {
    constexpr const char* kName = "tev::gfx::D3D11Surface::CmdSrcToSrcBitBlt";
    return Draw(kName, [&] {
        if (!destination || !source || !AcceptRop3(rop3))
            return false;
        const CopyRects given = RectsOf(*destination, *source, width, height);
        if (const RECT& to = given.destination; IsEmpty(to)) {
            const RECT inBounds = ClipCopyRects(drawable_, drawable_, given).destination;
            return Refuse("%s: invalid region [%d,%d,%d,%d] size in bound [%d,%d].", kName, to.left, to.top, to.right,
                          to.bottom, Width(inBounds), Height(inBounds));
        }
        const std::optional<CopyRects> rects = Clip(kName, given, drawable_, drawable_);
        if (!rects)
            return false;
        if (!Scroll(*rects)) {
            TRACE_ERROR("the scroll failed", id_);
            return false;
        }
        // This must follow the scroll, which still looks up saved rectangles in the source. Moving
        // [0,20,100,120] up by 20 makes [0,0,100,100] the destination; a saved [0,30,10,40] lies
        // in both, and dropped too early it would not be carried along.
        gpu_->copies.RemoveSavedRects(given.destination);
        PushDirtyRect(given.destination, hint);
        return true;
    });
}

// Moving the whole first, and not piece by piece around the saved rectangles, keeps one piece from overwriting the
// source of the next.
bool D3D11Surface::Scroll(const CopyRects& rects) {
    S2SRenderer& copies = gpu_->copies;
    const std::vector<RECT> saved = copies.GetSavedRects(rects.source);
    // The plain copy also moves whatever was drawn over the saved places. The last step paints the
    // backup pixels over it at the moved position. A failed step stops the rest.
    return gpu_->uploads.PerformPendingOperations() && copies.Copy(rects) &&
           (saved.empty() || copies.CopyRectsFromBackupTextureToLvb(rects, saved));
}

// The source is either a surface or a bitmap in memory, chosen by kSourceSurface. The host's
// destination rectangle is ignored: the position comes from the point and the size from the
// source.
bool D3D11Surface::CmdBitBlt(const _QWRect* sourceRect, const _QWRect* /*destinationRect*/, _QWPoint destinationPoint,
                             uint8_t flags, GfxSurface* sourceSurface, const _QWBitmapInfo* info, const void* bits,
                             uint32_t pitch, uint8_t rop3, _QWInvalidSource* /*report*/, const _QWDrawHint* hint) {
    return Draw(__func__, [&] {
        if (!AcceptRop3(rop3))
            return false;
        const bool fromSurface = flags & BitBltFlags::kSourceSurface;
        D3D11Surface* const source = fromSurface ? FromHost(sourceSurface, renderer_) : nullptr;
        if (fromSurface ? !source || !source->gpu_ : !info) {
            TRACE_ERROR("the blit has no source", id_, flags);
            return false;
        }
        const std::optional<CopyRects> rects =
            GetCmdBitBltRects(source ? source->drawable_ : RectFromSize(info->width, info->height),
                              flags & BitBltFlags::kSourceRect ? sourceRect : nullptr, destinationPoint);
        if (!rects)
            return false;
        const bool drawn =
            source ? BitBltWithSource(*source, *rects, flags) : CopyBitmapOnD3DTexture(*info, bits, pitch, *rects);
        // A blit that failed may still have written part of the destination, so what was saved there is stale.
        if (!(flags & BitBltFlags::kSaveDestination))
            gpu_->copies.RemoveSavedRects(rects->destination);
        if (!drawn) {
            TRACE_ERROR("the blit failed", id_, flags);
            return false;
        }
        PushDirtyRect(rects->destination, hint);
        return true;
    });
}

// The destination is the source rectangle moved so that its top left corner lands on the point:
// source [10,20,110,70] and point (300,200) shift by 290 and 180 and give [300,200,400,250].
std::optional<CopyRects> D3D11Surface::GetCmdBitBltRects(const RECT& sourceBounds, const RECT* sourceRect,
                                                         _QWPoint point) const {
    const RECT source = sourceRect ? *sourceRect : sourceBounds;
    // The shift is taken in 64 bits, as the difference of two 32-bit coordinates may not fit in
    // 32.
    const RECT destination = Moved(source, int64_t{point.x} - source.left, int64_t{point.y} - source.top);
    return Clip("tev::gfx::D3D11Surface::GetCmdBitBltRects", {source, destination}, sourceBounds, drawable_);
}

bool D3D11Surface::BitBltWithSource(D3D11Surface& source, const CopyRects& rects, uint8_t flags) {
    // Both surfaces must be up to date: waiting uploads of the source would be missing from the
    // copy, and waiting uploads here would land on top of it.
    if (!gpu_->uploads.PerformPendingOperations() || !source.gpu_->uploads.PerformPendingOperations())
        return false;
    S2SRenderer& copies = gpu_->copies;
    if (flags & BitBltFlags::kSaveDestination)
        copies.SaveRect(rects.destination);
    return flags & BitBltFlags::kBlend ? copies.Blend(source.gpu_->copies, rects)
                                       : copies.Copy(source.gpu_->copies, rects);
}

bool D3D11Surface::CopyBitmapOnD3DTexture(const _QWBitmapInfo& info, const void* bits, uint32_t pitch,
                                          const CopyRects& rects) {
    SetAlphaRendering(info);
    const uint32_t bytesPerPixel = PackedBytesPerPixel(info.colorspace);
    // A row must hold the full width: 100 pixels of 4 bytes need a pitch of at least 400. The
    // product is taken in 64 bits, since in 32 a huge width could wrap and pass.
    if (!bits || bytesPerPixel == 0 || pitch < uint64_t{info.width} * bytesPerPixel) {
        TRACE_ERROR("the bitmap is not usable", bits, info.colorspace, info.width, pitch);
        return false;
    }
    return gpu_->uploads.CopyBitmapOnD3DTexture({bits, pitch, info.colorspace, palette_.data()}, rects);
}

// The switch goes one way here: the first 32-bit bitmap with the alpha flag turns it on, and later
// bitmaps without alpha leave it on.
void D3D11Surface::SetAlphaRendering(const _QWBitmapInfo& info) {
    if (alphaRendering_ || info.colorspace != ColorspaceRgb32 || !(info.flags & _QWBitmapInfo::kHasAlpha))
        return;
    TRACE_INFO("alpha rendering is on", id_);
    alphaRendering_ = true;
}

bool D3D11Surface::Render(const _QWPoint* destination, const _QWPoint* source, uint32_t width, uint32_t height,
                          IDecodeBuffer* picture, const _QWDrawHint* hint) {
    return Draw(__func__, [&] {
        const void* const resource = picture ? picture->GetResource() : nullptr;
        if (!destination || !source || width == 0 || height == 0 || !resource) {
            TRACE_ERROR("nothing to render", id_, width, height);
            return false;
        }
        DecodeBufferInfo info = FrameInfoOf(*picture);
        const bool inMemory = picture->GetType() == DecodeBufferSystem;
        if (!inMemory)
            info.capacity = 0;
        SetAlphaRendering(info.frame);
        const std::optional<CopyRects> rects = GetCmdRenderRects(RectsOf(*destination, *source, width, height), info);
        if (!rects)
            return false;
        gpu_->copies.RemoveSavedRects(rects->destination);
        // A GPU decoder has written into the picture already.
        const bool drawn = inMemory ? CopyBitmapOnD3DTexture(info.frame, resource, info.pitch, *rects)
                                    : gpu_->lvb->MarkDrawn(rects->destination);
        PushDirtyRect(rects->destination, hint);
        return drawn;
    });
}

// A picture in system memory is read only within its capacity.
std::optional<CopyRects> D3D11Surface::GetCmdRenderRects(const CopyRects& given,
                                                         const DecodeBufferInfo& picture) const {
    constexpr const char* kName = "tev::gfx::D3D11Surface::GetCmdRenderRects";
    if (const RECT& to = given.destination; IsEmpty(to)) {
        LogError("%s: invalid region [%d,%d,%d,%d].", kName, to.left, to.top, to.right, to.bottom);
        return std::nullopt;
    }
    const _QWBitmapInfo& frame = picture.frame;
    std::optional<CopyRects> rects = Clip(kName, given, RectFromSize(frame.width, frame.height), drawable_);
    // Tested after clipping, so that just the part really read must lie within the capacity. The
    // helper takes bits per pixel, hence the factor 8: 4 bytes become 32.
    if (rects && !ReadsWithinCapacityLogged(kName, rects->source, PackedBytesPerPixel(frame.colorspace) * 8,
                                            picture.pitch, picture.capacity))
        rects.reset();
    return rects;
}

}  // namespace tev::gfx

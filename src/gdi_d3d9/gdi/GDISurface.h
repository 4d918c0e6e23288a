#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "gdi_d3d9/gdi/GdiPainter.h"
#include "present/SurfacePicture.h"
#include "renderer/Surface.h"
#include "renderer/TextTracking.h"

namespace tev::gfx {

// Draws through the host's graphics table: the primary surface on the host's screen context, any other on a bitmap of
// its own. The commands check, clip and record; the protected steps put the pixels down, and the Direct3D 9 surface
// replaces those.
class GDISurface : public Surface, public GdiPicture, protected TextTracking::Owner {
public:
    GDISurface(Renderer& renderer, bool textTracking) : Surface(renderer), tracksText_(textTracking) {}
    ~GDISurface() override;

    // The host's device contexts, asked for anew at each call. They are asked of the host below the surfaces, where the
    // present devices ask too.
    static int UpdateHGDC() { return GetScreenHGDC() != nullptr; }
    // The shadow context, or the screen's when there is no shadow.
    static HGDC* GetCurrentHGDC() { return HostCurrentContext(); }
    // The screen's, or with `useShadow` the shadow context when there is one.
    static HGDC* GetRenderingHGDC(bool useShadow) { return HostRenderingContext(useShadow); }
    static HGDC* GetScreenHGDC() { return QueryHostContexts().screen; }

    bool Initialize(uint32_t id, uint32_t width, uint32_t height, _Colorspace colorspace) override;
    void Terminate() override;

    bool CmdChangePalette(uint8_t first, const _QWPaletteEntry* entries, uint16_t count) final;
    bool CmdRealizePalette() final;
    bool CmdChangeNullClipRegion() final;
    bool CmdChangeSimpleClipRegion(const _QWRect* rect) final;
    bool CmdChangeComplexClipRegion(uint32_t count, const _QWRect* rects) final;
    bool CmdNewSolidBrush(_QWColor color) final;
    bool CmdNewPatternBrush(const void* bits, const _QWBitmapInfo* info, int32_t originX, int32_t originY) final;
    bool CmdChangeTextMode() final;
    bool CmdChangeTextColor(const _QWColor* color) final;
    bool CmdChangeTextBackgroundColor(const _QWColor* color) final;
    bool CmdTextOut(_QWTextOut* text) final;
    bool CmdDrawPath(_QWPath* path) final;
    bool CmdGradientFill(uint8_t mode, uint32_t vertexCount, const _QWGradientVertex* vertices, uint32_t meshCount,
                         const void* mesh) final;
    bool CmdSolidFill(const _QWRect* rect, const _QWColor* color, uint8_t clip, const _QWDrawHint* hint) final;
    bool CmdSrcToSrcBitBlt(const _QWPoint* destination, const _QWPoint* source, uint32_t width, uint32_t height,
                           uint8_t rop3, _QWInvalidSource* report, const _QWDrawHint* hint) final;
    bool CmdBitBlt(const _QWRect* sourceRect, const _QWRect* destinationRect, _QWPoint destinationPoint, uint8_t flags,
                   GfxSurface* sourceSurface, const _QWBitmapInfo* info, const void* bits, uint32_t pitch, uint8_t rop3,
                   _QWInvalidSource* report, const _QWDrawHint* hint) final;
    bool Render(const _QWPoint* destination, const _QWPoint* source, uint32_t width, uint32_t height,
                IDecodeBuffer* picture, const _QWDrawHint* hint) final;

    int32_t TextTrackingDrawText(uint32_t x, uint32_t y, const _QWBitmapInfo* info, const void* bits,
                                 uint32_t byteCount) final;
    int32_t TextTrackingDeleteText(uint32_t x, uint32_t y, uint32_t width, uint32_t height) final;
    bool FlushText() final;
    void ResetTextTracking() final;
    GfxBitmap* CreateGfxBitmap() override;
    void ClearDirtyRects() final;

    HDC GetPictureDC() const final { return dc_ ? dc_->hdc : nullptr; }
    std::vector<RECT> GetChangedRects() const final;

    // The text tracking of the surface, under the renderer lock. Makes the object when there is none: true when there
    // is one.
    virtual bool CreateTextTrackingObj();
    bool InitializeTextTracking(uint32_t width, uint32_t height);
    // Takes note of 1 to 31 rectangles that a picture has covered, each moved by the offset when there is one. A hint
    // of other content than video leaves them out.
    bool TextTrackingAddDirtyRegion(const _QWDrawHint* hint, const _QWPoint* offset, const _QWRect* rects,
                                    uint8_t count);
    // Draws a tracked text tile again, whatever the clip region: its rows are padded to four bytes, and the pitch is
    // not used.
    virtual bool RenderText(const _QWPoint* destination, const _QWPoint* source, uint32_t width, uint32_t height,
                            uint32_t pitch, const _QWBitmapInfo* info, const void* bits);

protected:
    using PaintWork = std::function<bool(HGDC&)>;

    // All of these run under the renderer lock. Their rectangles lie on the surface and, but for WithContext's and
    // SolidFill's, are not empty.
    virtual bool CreatePixels(_Colorspace colorspace);
    // Runs the work on a device context that holds the picture. It reads `read` and draws inside `drawn`.
    virtual bool WithContext(const RECT& read, const RECT& drawn, const PaintWork& work);
    // Where the time spent in GDI is counted, if it is.
    virtual GfxStatistics* GdiStatistics() { return renderer_.GetStatistics(); }
    virtual void ChangePalette(uint8_t first, std::span<const _QWPaletteEntry> entries);
    // Narrows `rect` to the box around what was filled.
    virtual bool SolidFill(RECT& rect, const _QWColor* color, uint8_t clip);
    virtual bool SrcToSrcBlit(const CopyRects& copy, uint8_t rop3, _QWInvalidSource* report);
    virtual bool SupportsBlit(uint8_t /*rop3*/) const { return true; }
    // The source rectangle may reach beyond the source.
    virtual bool BlitSurface(GDISurface& source, const CopyRects& copy, uint8_t rop3, _QWInvalidSource* report);
    virtual bool BlitBitmap(const SourceBitmap& bitmap, const CopyRects& copy, uint8_t rop3);
    virtual bool DrawPicture(const SourceBitmap& picture, const CopyRects& copy);
    bool RenderText(const TextTracking::Tile& tile) override;
    // Whether decoders can draw straight on the surface; it is then told where one has.
    virtual bool TakesGpuPictures() const { return false; }
    virtual void OnDrawnOnGpu(const RECT& /*rect*/) {}

    // The body of Initialize, with its messages under `name`.
    bool InitializeAs(const char* name, uint32_t id, uint32_t width, uint32_t height, _Colorspace colorspace);

    template <class Work>
    bool Paint(const RECT& area, Work work) {
        // By reference, which std::function holds without allocating.
        return WithContext(area, area, std::ref(work));
    }

    GdiPainter painter_;
    std::unique_ptr<TextTracking> textTracking_;

private:
    // What a blit reads: a surface, or else a bitmap.
    struct BlitSource {
        GDISurface* surface;
        SourceBitmap bitmap;

        RECT Bounds() const { return surface ? surface->Bounds() : bitmap.Bounds(); }
    };

    template <class Work>
    bool Command(const char* name, Work&& work);
    template <class Work>
    bool DrawingCommand(const char* name, Work&& work);
    template <class Work>
    int32_t TextCommand(const char* name, Work&& work);

    void ResetState();
    bool ChangeClipRegion(std::span<const RECT> rects);
    static std::optional<CopyRects> GetCmdBitBltRects(const BlitSource& source, const RECT* sourceRect,
                                                      _QWPoint destination);
    std::optional<CopyRects> GetCmdRenderRects(const SourceBitmap& picture, const RECT& source,
                                               const RECT& destination) const;
    bool BitBltWithSource(const BlitSource& source, CopyRects copy, uint8_t rop3, _QWInvalidSource* report);
    bool BitBltWithoutSource(const RECT& rect, uint8_t rop3, const _QWDrawHint* hint);
    void RecordPathPixels(const RECT& pixels);
    GDISurface* Sibling(GfxSurface* surface) const;
    RECT OnSurface(const RECT& rect) const { return Intersection(rect, Bounds()); }
    void ReportUnavailableSource(HostRegion* unavailable, _QWInvalidSource* report);

    const bool tracksText_;
    HGDC* dc_ = nullptr;
    HostPtr<HGDC> ownDc_;
    HostPtr<HostBitmap> ownBitmap_;
    std::vector<RECT> pathPixels_;  // around each path since the dirty rectangles were cleared
    bool paletteChanged_ = false;
    bool reportedUnavailable_ = false;
};

}  // namespace tev::gfx

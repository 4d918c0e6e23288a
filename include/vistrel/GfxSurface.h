#pragma once

#include <windows.h>

#include <vector>

#include "vistrel/GfxBitmap.h"
#include "vistrel/IDecodeBuffer.h"
#include "vistrel/Types.h"

namespace tev::gfx {

// The session screen; every other id is an off-screen surface.
constexpr uint32_t kPrimarySurfaceId = 0;

// Kept for the host; Vistrel never reads it.
struct SurfaceData {
    uint32_t low;
    uint32_t high;
};
VISTREL_SIZE(SurfaceData, 8);

enum class SurfaceKind : uint32_t { Gdi = 0, D3D11 = 3 };

// The flags of CmdBitBlt.
struct BitBltFlags {
    static constexpr uint8_t kSourceRect = 0x02;       // clear: the whole source
    static constexpr uint8_t kSourceSurface = 0x04;    // clear: the bitmap
    static constexpr uint8_t kBlend = 0x08;            // Direct3D 11: blend the source surface in
    static constexpr uint8_t kSaveDestination = 0x10;  // Direct3D 11: save what is drawn over
};

// Carries out the drawing commands, from any thread. Release it before its renderer.
class GfxSurface {
public:
    virtual void* Destroy(unsigned flags) = 0;
    virtual void Release() = 0;
    virtual bool Initialize(uint32_t id, uint32_t width, uint32_t height, _Colorspace colorspace) = 0;
    virtual void Terminate() = 0;
    virtual uint32_t GetSurfaceId() const = 0;
    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual SurfaceData* GetSurfaceData(SurfaceData* result) const = 0;
    virtual void SetSurfaceData(SurfaceData data) = 0;

    virtual bool CmdChangePalette(uint8_t first, const _QWPaletteEntry* entries, uint16_t count) = 0;
    virtual bool CmdRealizePalette() = 0;
    virtual bool CmdChangeNullClipRegion() = 0;
    virtual bool CmdChangeSimpleClipRegion(const _QWRect* rect) = 0;
    virtual bool CmdChangeComplexClipRegion(uint32_t count, const _QWRect* rects) = 0;
    virtual bool CmdNewSolidBrush(_QWColor color) = 0;
    virtual bool CmdNewPatternBrush(const void* bits, const _QWBitmapInfo* info, int32_t originX, int32_t originY) = 0;
    // Toggles between transparent text, the initial mode, and opaque text.
    virtual bool CmdChangeTextMode() = 0;
    virtual bool CmdChangeTextColor(const _QWColor* color) = 0;
    virtual bool CmdChangeTextBackgroundColor(const _QWColor* color) = 0;
    virtual bool CmdTextOut(_QWTextOut* text) = 0;
    virtual bool CmdDrawPath(_QWPath* path) = 0;
    virtual bool CmdGradientFill(uint8_t mode, uint32_t vertexCount, const _QWGradientVertex* vertices,
                                 uint32_t meshCount, const void* mesh) = 0;
    // A null colour repeats that of the last fill.
    virtual bool CmdSolidFill(const _QWRect* rect, const _QWColor* color, uint8_t clip, const _QWDrawHint* hint) = 0;
    virtual bool CmdSrcToSrcBitBlt(const _QWPoint* destination, const _QWPoint* source, uint32_t width, uint32_t height,
                                   uint8_t rop3, _QWInvalidSource* report, const _QWDrawHint* hint) = 0;
    // A ROP3 that uses a source draws at `destinationPoint`; one that uses none fills `destinationRect`.
    virtual bool CmdBitBlt(const _QWRect* sourceRect, const _QWRect* destinationRect, _QWPoint destinationPoint,
                           uint8_t flags, GfxSurface* sourceSurface, const _QWBitmapInfo* info, const void* bits,
                           uint32_t pitch, uint8_t rop3, _QWInvalidSource* report, const _QWDrawHint* hint) = 0;
    virtual bool Render(const _QWPoint* destination, const _QWPoint* source, uint32_t width, uint32_t height,
                        IDecodeBuffer* picture, const _QWDrawHint* hint) = 0;

    // These two return 0 on success.
    virtual int32_t TextTrackingDrawText(uint32_t x, uint32_t y, const _QWBitmapInfo* info, const void* bits,
                                         uint32_t byteCount) = 0;
    virtual int32_t TextTrackingDeleteText(uint32_t x, uint32_t y, uint32_t width, uint32_t height) = 0;
    virtual bool ExecuteAndWaitPendingOperations() { return false; }
    virtual bool FlushText() = 0;
    virtual GfxBitmap* CreateGfxBitmap() = 0;
    // Only makes the surface forget the bitmap, which is still to be released.
    virtual void DeleteGfxBitmap(GfxBitmap* /*bitmap*/) {}
    // The host calls this after each flush.
    virtual void ClearDirtyRects() = 0;
    virtual void ResetTextTracking() {}
    virtual void AddDirtyRect(const _QWRect* /*rect*/) {}
    // Binds an off-screen surface to the seamless window that shows it, or unbinds it.
    virtual void SetTargetHandle(bool /*clear*/, HWND /*window*/) {}
    virtual HWND GetTargetHandle() const { return nullptr; }
    // Needs a host with the DLL's standard library.
    virtual const std::vector<_QWRect>& GetDirtyRects() const {
        static const std::vector<_QWRect> none;
        return none;
    }
    virtual SurfaceKind GetSurfaceKind() const { return SurfaceKind::Gdi; }
    virtual void OnPresent() {}
    virtual bool PerformPendingOperations() { return true; }

protected:
    ~GfxSurface() = default;
};

}  // namespace tev::gfx

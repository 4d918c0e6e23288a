#pragma once

#include "vistrel/GfxContext.h"
#include "vistrel/GfxDecoder.h"
#include "vistrel/GfxSurface.h"
#include "vistrel/HostTables.h"

namespace tev::gfx {

struct UpdateRegionHolder {
    HostRegion* region;
};

struct CaptureSize {
    int32_t width;  // in: wanted; out: captured
    int32_t height;
    _Colorspace format;  // ColorspaceRgb24 or ColorspaceRgb32; rows are not padded
};
VISTREL_SIZE(CaptureSize, 12);
VISTREL_OFFSET(CaptureSize, format, 8);

// Comes initialised from GfxInitRenderer. The host owns it, and every surface and decoder that it makes.
class GfxRenderer {
public:
    virtual void* Destroy(unsigned flags) = 0;
    virtual void Release() = 0;
    virtual bool Initialize(GfxContext* context) = 0;
    virtual bool Uninitialize() = 0;
    // Without a buffer the decoder uses one of its own.
    virtual GfxDecoder* CreateDecoder(_Codec codec, _Colorspace source, const _QWRect* destination, float scale,
                                      IDecodeBuffer* buffer, bool hardware, GfxSurface* target) = 0;
    virtual GfxSurface* CreateSurface(uint32_t id, uint32_t width, uint32_t height) = 0;
    // Not full: ends a frame, and presents when some surface holds dirty rectangles.
    // Full: answers a repaint request, and presents `update` when no surface holds any.
    virtual RenderResult Flush(bool full, const UpdateRegionHolder* update, GfxSurface* surface) = 0;
    virtual bool FlushSurfaces() { return false; }
    // Only makes the renderer forget the surface, which is still to be released.
    virtual void DestroySurface(GfxSurface* /*surface*/) {}
    virtual void AddDirtyRects(GfxSurface* surface, const _QWDrawHint* hint, const _QWPoint* offset,
                               const _QWRect* rects, uint8_t count) = 0;
    virtual void UpdateDecoderContexts(_Codec codec, bool software, int8_t change) = 0;
    virtual RendererType GetRendererType() const = 0;
    virtual GfxContext* GetGfxContext() = 0;
    virtual GfxStatistics* GetStatistics() = 0;
    // Copies from the client area of the top-level window that holds the main window.
    virtual bool CaptureWindow(const _QWPoint* /*origin*/, CaptureSize* /*size*/, uint8_t* /*destination*/) {
        return false;
    }

protected:
    ~GfxRenderer() = default;
};

}  // namespace tev::gfx

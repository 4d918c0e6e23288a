#pragma once

#include <array>

#include "gdi_d3d9/d3d9/D3DTextTracking.h"
#include "gdi_d3d9/d3d9/MirroredTexture.h"
#include "gdi_d3d9/gdi/GDISurface.h"
#include "present/devices/SharedTexture.h"

namespace tev::gfx {

// Keeps its picture in a Direct3D 9 texture. Fills, plain copies and pictures go there through Direct3D, and heed no
// more of the clip region than a fill's box; all else is drawn by GDI on the copy in system memory, and uploaded.
class D3D9Surface final : public GDISurface, public D3D9Picture {
public:
    // What the renderer lends.
    struct Setup {
        ComPtr<IDirect3DDevice9> device;
        ComPtr<IDirect3DSurface9> flushTarget;
        ComPtr<ID3D11Device> sharingDevice;  // the hybrid present device's, to which off-screen surfaces are shared
        D3D9Texture lvb;                     // these two become the primary surface's
        D3D9Texture lvbMemory;
        D3DTextTracking::Mode textMode;
        bool drawsAllByGdi;
    };

    D3D9Surface(Renderer& renderer, bool textTracking, Setup setup)
        : GDISurface(renderer, textTracking), setup_(std::move(setup)) {}
    ~D3D9Surface() override { Terminate(); }

    bool Initialize(uint32_t id, uint32_t width, uint32_t height, _Colorspace colorspace) override;
    void Terminate() override;
    GfxBitmap* CreateGfxBitmap() override;

    IDirect3DSurface9* GetGpuSurface() const override { return picture_ ? picture_->Gpu().surface.Get() : nullptr; }
    ID3D11Texture2D* GetOSSTexture() const override { return oss_.texture.Get(); }
    bool FlushOSSTexture() override;

    D3DTextTracking* GetD3DTextTracking() const { return static_cast<D3DTextTracking*>(textTracking_.get()); }

    // Without a device or a picture there is none.
    bool CreateTextTrackingObj() override;
    // Takes the arguments of the GDI surface's, which it replaces, though the text is kept on the GPU: `bits` is the
    // Direct3D 9 surface that holds it, at the place where it is drawn, and only the destination and the size are used.
    bool RenderText(const _QWPoint* destination, const _QWPoint* source, uint32_t width, uint32_t height,
                    uint32_t pitch, const _QWBitmapInfo* info, const void* bits) override;

private:
    bool CreatePixels(_Colorspace colorspace) override;
    bool WithContext(const RECT& read, const RECT& drawn, const PaintWork& work) override;
    GfxStatistics* GdiStatistics() override { return nullptr; }
    void ChangePalette(uint8_t first, std::span<const _QWPaletteEntry> entries) override;
    bool SolidFill(RECT& rect, const _QWColor* color, uint8_t clip) override;
    bool SrcToSrcBlit(const CopyRects& copy, uint8_t rop3, _QWInvalidSource* report) override;
    bool SupportsBlit(uint8_t rop3) const override;
    bool BlitSurface(GDISurface& source, const CopyRects& copy, uint8_t rop3, _QWInvalidSource* report) override;
    bool BlitBitmap(const SourceBitmap& bitmap, const CopyRects& copy, uint8_t rop3) override;
    bool DrawPicture(const SourceBitmap& picture, const CopyRects& copy) override;
    bool RenderText(const TextTracking::Tile& tile) override;
    bool TakesGpuPictures() const override { return picture_.has_value(); }
    void OnDrawnOnGpu(const RECT& rect) override { picture_->MarkStale(rect); }

    bool UsesDirect3D() const { return picture_ && !setup_.drawsAllByGdi; }
    ComPtr<IDirect3DTexture9> CreateOSSTexture();
    bool SrcToSrcCopy(const CopyRects& copy);
    ComPtr<IDirect3DSurface9> ParkingFor(const RECT& rect, RECT& place) const;
    bool Copy(const char* caller, const char* call, IDirect3DSurface9* from, IDirect3DSurface9* to,
              const CopyRects& copy) const;
    bool BlitByGdi(MirroredTexture& source, const CopyRects& copy);
    bool CopyBitmapOnD3DTexture(const SourceBitmap& bitmap, const CopyRects& copy);
    bool FlushGpuSurface() const;
    PresentDevice* BypassingDevice() const;

    Setup setup_;
    SharedTexture oss_;
    std::optional<MirroredTexture> picture_;
    D3DCOLOR fillColor_ = 0;
    std::array<_QWPaletteEntry, 256> palette_ = {};
};

}  // namespace tev::gfx

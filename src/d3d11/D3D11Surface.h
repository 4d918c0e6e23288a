#pragma once

#include <array>
#include <memory>
#include <optional>

#include "core/host/Host.h"
#include "d3d11/BitBltRenderer.h"
#include "d3d11/S2SRenderer.h"
#include "d3d11/SolidFillRenderer.h"
#include "present/SurfacePicture.h"
#include "renderer/Surface.h"

namespace tev::gfx {

class D3D11PresentDevice;
class D3D11Renderer;

// Draws fills, copies and bitmaps on the GPU. Text, paths and gradients reach this renderer as bitmaps, so their
// commands succeed without drawing. The primary surface draws on the present device's frame buffer.
class D3D11Surface final : public Surface, public D3D11Picture {
public:
    D3D11Surface(D3D11Renderer& renderer, std::shared_ptr<D3DRenderResources> resources,
                 CopyEngine::CopyEngineBehaviour copyEngineFlags, const D3DRenderSettings& settings);
    ~D3D11Surface() override { Terminate(); }

    // Null for anything but a living surface of this kind and of that renderer.
    static D3D11Surface* FromHost(const GfxSurface* surface, const Renderer& renderer);

    bool Initialize(uint32_t id, uint32_t width, uint32_t height, _Colorspace colorspace) override;
    void Terminate() override;

    bool CmdChangePalette(uint8_t first, const _QWPaletteEntry* entries, uint16_t count) override;
    bool CmdChangeNullClipRegion() override;
    bool CmdChangeSimpleClipRegion(const _QWRect* rect) override;
    bool CmdSolidFill(const _QWRect* rect, const _QWColor* color, uint8_t clip, const _QWDrawHint* hint) override;
    bool CmdSrcToSrcBitBlt(const _QWPoint* destination, const _QWPoint* source, uint32_t width, uint32_t height,
                           uint8_t rop3, _QWInvalidSource* report, const _QWDrawHint* hint) override;
    bool CmdBitBlt(const _QWRect* sourceRect, const _QWRect* destinationRect, _QWPoint destinationPoint, uint8_t flags,
                   GfxSurface* sourceSurface, const _QWBitmapInfo* info, const void* bits, uint32_t pitch, uint8_t rop3,
                   _QWInvalidSource* report, const _QWDrawHint* hint) override;
    bool Render(const _QWPoint* destination, const _QWPoint* source, uint32_t width, uint32_t height,
                IDecodeBuffer* picture, const _QWDrawHint* hint) override;

    bool CmdRealizePalette() override { return true; }
    bool CmdChangeComplexClipRegion(uint32_t, const _QWRect*) override { return true; }
    bool CmdNewSolidBrush(_QWColor) override { return true; }
    bool CmdNewPatternBrush(const void*, const _QWBitmapInfo*, int32_t, int32_t) override { return true; }
    bool CmdChangeTextMode() override { return true; }
    bool CmdChangeTextColor(const _QWColor*) override { return true; }
    bool CmdChangeTextBackgroundColor(const _QWColor*) override { return true; }
    bool CmdTextOut(_QWTextOut*) override { return true; }
    bool CmdDrawPath(_QWPath*) override { return true; }
    bool CmdGradientFill(uint8_t, uint32_t, const _QWGradientVertex*, uint32_t, const void*) override { return true; }
    int32_t TextTrackingDrawText(uint32_t, uint32_t, const _QWBitmapInfo*, const void*, uint32_t) override { return 1; }
    int32_t TextTrackingDeleteText(uint32_t, uint32_t, uint32_t, uint32_t) override { return 1; }
    bool FlushText() override { return true; }

    bool ExecuteAndWaitPendingOperations() override;
    GfxBitmap* CreateGfxBitmap() override;
    void ClearDirtyRects() override;
    SurfaceKind GetSurfaceKind() const override { return SurfaceKind::D3D11; }
    void OnPresent() override;
    bool PerformPendingOperations() override;
    virtual bool Reserved41() { return true; }  // the layout's slot after the interface's ones; no caller reaches it

    SourceTexture GetSourceTexture() const override;
    std::shared_ptr<D3D11Lvb> GetLvb() const override { return gpu_ ? gpu_->lvb : nullptr; }
    bool IsAlphaRendering() const override { return alphaRendering_; }

    // Before and after others use the picture on the immediate context, as a decoder does.
    bool ExecutePendingGpuWork();
    bool SyncPendingGpuWork();

private:
    // All that Initialize makes. It is among the render resources' surfaces for as long as it lives.
    struct Gpu {
        explicit Gpu(const CommandRendererParams& params);
        Gpu(const Gpu&) = delete;
        Gpu& operator=(const Gpu&) = delete;
        ~Gpu();

        std::shared_ptr<D3DRenderResources> resources;
        std::shared_ptr<CopyEngine::D3D12CopyEngine> copyEngine;
        std::shared_ptr<D3D11Lvb> lvb;
        SolidFillRenderer fills;
        S2SRenderer copies;
        BitBltRenderer uploads;
        D3DRenderResources::OssResources::iterator entry;
    };

    D3D11PresentDevice* GetPresentDevice() const;
    std::shared_ptr<D3D11Lvb> CreateD3D11Lvb(const D3D11PresentDevice& device) const;
    std::shared_ptr<CopyEngine::D3D12CopyEngine> CreateCopyEngine(
        const std::shared_ptr<CopyEngine::D3D12CopyEngine>& primary, const D3D11Lvb& lvb) const;
    void CreateSharedRenderResource(std::shared_ptr<CopyEngine::D3D12CopyEngine> copyEngine,
                                    std::shared_ptr<D3D11Lvb> lvb);

    // The frame of a drawing command: locked, timed, and refused once the surface is terminated.
    template <class Work>
    bool Draw(const char* name, Work&& work);
    std::optional<RECT> ClipToRegion(const RECT& rect) const;
    bool Scroll(const CopyRects& rects);
    std::optional<CopyRects> GetCmdRenderRects(const CopyRects& given, const DecodeBufferInfo& picture) const;
    std::optional<CopyRects> GetCmdBitBltRects(const RECT& sourceBounds, const RECT* sourceRect, _QWPoint point) const;
    bool BitBltWithSource(D3D11Surface& source, const CopyRects& rects, uint8_t flags);
    bool CopyBitmapOnD3DTexture(const _QWBitmapInfo& info, const void* bits, uint32_t pitch, const CopyRects& rects);
    void SetAlphaRendering(const _QWBitmapInfo& info);
    // Ends a command that drew: the rectangle joins the dirty ones, and on the primary surface the renderer hears of
    // it first.
    void PushDirtyRect(const RECT& rect, const _QWDrawHint* hint) { RecordDrawing(true, rect, hint); }

    std::shared_ptr<D3DRenderResources> resources_;
    const CopyEngine::CopyEngineBehaviour copyEngineFlags_;
    const D3DRenderSettings settings_;
    std::optional<Gpu> gpu_;
    RECT drawable_ = {};           // the surface, as far as its frame buffer reaches
    bool alphaRendering_ = false;  // a source with alpha has been drawn
    std::array<_QWPaletteEntry, 256> palette_ = {};
    _QWColor lastSolidColor_ = {};
    HostPtr<HostRegion> clipRegion_;
};

}  // namespace tev::gfx

/*
 * Shows the renderer's LVB surface through Direct3D 9, with or without overlays.
 * GetLvbTextureSurface decides which surface is in play, and the refresh, the dimming, the
 * outlines, the panel and the render targets all go through it, so they agree on one picture.
 * UpdateLvbFromHDC feeds dirty areas into the LVB itself. The panel is the long way round: its
 * background goes to a texture shared with Direct3D 11, gets its text there and is copied back,
 * with a flush at each change of interface.
 */
#include "present/devices/D3D9PresentDevice.h"

#include "core/RectReports.h"
#include "core/log/Report.h"
#include "core/util/Edge.h"
#include "gpu/Textures.h"
#include "present/SurfacePicture.h"
#include "present/devices/SharedTexture.h"
#include "present/overlays/D3D9Overlays.h"
#include "present/targets/D3D9SeamlessRenderTarget.h"
#include "present/targets/D3D9WindowRenderTarget.h"
#include "present/targets/GDISeamlessRenderTarget.h"

namespace tev::gfx {
namespace {

constexpr char kPanelName[] = "tev::gfx::D3DPresentDevice::DrawInstrumentation";

}  // namespace

D3D9PresentDevice::D3D9PresentDevice(const D3DPRESENT_PARAMETERS& parameters, IDirect3DSurface9* lvbSurface)
    : lvb_("tev::gfx::D3D9PresentDevice::D3D9PresentDevice", parameters, lvbSurface) {}

bool D3D9PresentDevice::Init(const std::shared_ptr<GfxRenderContext>& context) {
    // The device is tested first, as everything later dereferences it. The settings are read
    // before the base class starts.
    return lvb_.device && ReadSettings(context) && PresentDevice::Init(context);
}

void D3D9PresentDevice::Terminate() {
    // The base class goes first because it drops the text render target, which draws on
    // textTexture_. The destructor calls this again after an explicit Terminate, so each step must
    // bear being repeated.
    D3DPresentDevice::Terminate();
    flushTexture_.Reset();
    flushTarget_.Reset();
    textSurface_.Reset();
    textTexture_.Reset();
    uploader_.reset();
    lvb_ = {};
}

PixelSize D3D9PresentDevice::LargestTextureSize() const {
    return lvb_.device ? LargestTexture(*lvb_.device.Get()) : PixelSize{};
}

ComPtr<IDirect3DSurface9> D3D9PresentDevice::GetLvbTextureSurface(const char* caller) const {
    // Without overlays the LVB is shown directly. With them the back buffer is fetched anew on
    // each call, and the result is null if that fails.
    if (!IsOverlayRequired())
        return lvb_.surface;
    ComPtr<IDirect3DSurface9> buffer;
    Reported(caller, lvb_.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &buffer),
             "LPDIRECT3DSWAPCHAIN9::GetBackBuffer");
    return buffer;
}

std::unique_ptr<WindowRenderTarget> D3D9PresentDevice::CreateWindowRenderTarget(const std::shared_ptr<IWindow>&) {
    return std::make_unique<D3D9WindowRenderTarget>(lvb_.parameters, lvb_.device.Get(), GetLvbTextureSurface().Get());
}

std::unique_ptr<SeamlessRenderTarget> D3D9PresentDevice::CreateSeamlessRenderTarget(const VornWindowInfo& info,
                                                                                    GfxSurface* surface) {
    std::unique_ptr<SeamlessRenderTarget> target = Allocated([&]() -> std::unique_ptr<SeamlessRenderTarget> {
        // A target that GDI can make for the surface wins. Next comes a Direct3D 9 picture, and
        // last the shared LVB picture, also when `surface` is null, since the cast then yields
        // null.
        if (auto forSurface = GDISeamlessRenderTarget::ForSurface(surface, DimAlpha()))
            return forSurface;
        const auto* const own = dynamic_cast<const D3D9Picture*>(surface);
        return std::make_unique<D3D9SeamlessRenderTarget>(lvb_.parameters, lvb_.device.Get(),
                                                          own ? own->GetGpuSurface() : GetLvbTextureSurface().Get(),
                                                          own ? DimAlpha() : 0);
    });
    if (!target)
        LogSeamlessRenderTargetFailure(info);
    return target;
}

void D3D9PresentDevice::LogSeamlessRenderTargetFailure(const VornWindowInfo& info) const {
    LogError("%s :: failed to allocate D3D9SeamlessRenderTarget, width = %d, height = %d",
             "tev::gfx::D3D9PresentDevice::CreateSeamlessRenderTarget", Width(info.sessionRect),
             Height(info.sessionRect));
}

bool D3D9PresentDevice::UpdateLvbFromHDC() {
    return GuardedCall("tev::gfx::D3D9PresentDevice::UpdateLvbFromHDC", "UpdateLvbFromHDCImpl()",
                       [&] { return UpdateLvbFromHDCImpl(); });
}

bool D3D9PresentDevice::UpdateLvbFromHDCImpl() {
    if (dirtyRects_.empty())
        return false;
    if (!uploader_) {
        uploader_ = HostBitmapUploader::Create(*lvb_.device.Get());
        if (!uploader_)
            return false;
        // A new uploader has sent nothing yet, so the first upload covers the whole LVB and not
        // just what was dirty.
        dirtyRects_ = {LvbRect()};
    }
    CollapseDirtyRectsToBoundingRect(dirtyRects_, 0);
    return uploader_->Upload(*lvb_.device.Get(), *lvb_.surface.Get(), dirtyRects_);
}

bool D3D9PresentDevice::RefreshOverlayCopy(std::span<const RECT> rects) {
    return CopySurfaceRects("tev::gfx::D3D9PresentDevice::BeginOverlay", *lvb_.device.Get(),
                            GetLvbTextureSurface().Get(), lvb_.surface.Get(), rects, RefreshedOutlineAreas());
}

bool D3D9PresentDevice::DimOverlayCopy(std::span<const RECT> rects) {
    return DrawDimQuad(*lvb_.device.Get(), GetLvbTextureSurface().Get(), rects);
}

bool D3D9PresentDevice::DrawVisualization() {
    return !HasOutlinesToDraw() ||
           DrawVisualizationOn(*lvb_.device.Get(),
                               GetLvbTextureSurface("tev::gfx::D3D9PresentDevice::DrawVisualization").Get());
}

// Makes one texture that both interfaces see: textSurface_ is its Direct3D 9 side and textTexture_
// its Direct3D 11 side. On failure textSurface_ stays null, so the next DrawInstrumentation tries
// again.
bool D3D9PresentDevice::CreateTextSurface() {
    const auto shared =
        textRenderer_.CreateDeviceAndD2DRenderTarget(*lvb_.device.Get(), Width(panelRect_), Height(panelRect_));
    if (!shared.target)
        return Refuse("%s :: fail to create text render target", kPanelName);
    if (Failed("DrawInstrumentation", shared.texture9->GetSurfaceLevel(0, &textSurface_),
               "IDirect3DTexture9::GetSurfaceLevel"))
        return false;
    SetTextRenderTarget(shared.target);
    textTexture_ = shared.texture11;
    return true;
}

bool D3D9PresentDevice::DrawInstrumentation() {
    const RECT local = RectFromSize(Width(panelRect_), Height(panelRect_));
    RECT onLvb = panelRect_;
    RECT onText = local;
    // Both rectangles must shrink alike, or StretchRect would scale. A panel 300 wide at x = 1700
    // on an LVB 1920 wide keeps 220 columns in each. Nothing to draw counts as success.
    if (!HasPanelToDraw() || !ClipTogether(LvbRect(), onLvb, onText))
        return true;
    IDirect3DDevice9& device = *lvb_.device.Get();
    const ComPtr<IDirect3DSurface9> picture = GetLvbTextureSurface("tev::gfx::D3D9PresentDevice::DrawInstrumentation");
    if (!picture || (!textSurface_ && !CreateTextSurface()))
        return false;
    if (!flushTarget_)
        flushTarget_ = CreateFlushTarget(kPanelName, device);

    // The panel starts from the picture under it.
    if (!flushTarget_ ||
        Failed(kPanelName, device.StretchRect(picture.Get(), &onLvb, textSurface_.Get(), &onText, D3DTEXF_NONE),
               "LPDIRECT3DSURFACE9::StretchRect"))
        return false;
    // The copy above must have reached the shared texture before Direct2D draws over it from the
    // other device. A failure here is only logged, and the panel is still drawn.
    if (!FlushD3DSurface(&device, textSurface_.Get(), flushTarget_.Get()))
        LogError("%s :: FlushD3DSurface failed.", kPanelName);
    // The text texture is just as large as the panel, hence `local` and not panelRect_. The
    // Direct3D 11 work is flushed before Direct3D 9 reads the texture back; if that flush fails,
    // the picture is left without the panel.
    if (!DrawPanel(local) || !FlushD3D11Texture(kPanelName, *textTexture_.Get(), flushTexture_) ||
        Failed(kPanelName, device.StretchRect(textSurface_.Get(), &onText, picture.Get(), &onLvb, D3DTEXF_NONE),
               "LPDIRECT3DSURFACE9::StretchRect"))
        return false;
    MarkPanelDirty();
    return true;
}

}  // namespace tev::gfx

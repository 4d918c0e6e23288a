#include "present/devices/D3D11HybridPresentDevice.h"

#include <d3d11_4.h>

#include "core/RectReports.h"
#include "core/host/Host.h"
#include "core/log/Report.h"
#include "present/SurfacePicture.h"
#include "present/devices/WindowCopies.h"
#include "present/overlays/D3D9Overlays.h"
#include "present/targets/D3D11SeamlessRenderTarget.h"
#include "present/targets/D3D11WindowRenderTarget.h"
#include "present/targets/D3D9SeamlessRenderTarget.h"
#include "present/targets/DxgiSwapChain.h"
#include "present/targets/GDISeamlessRenderTarget.h"

namespace tev::gfx {
namespace {

constexpr char kBeginOverlayName[] = "tev::gfx::D3D11HybridPresentDevice::BeginOverlay";
constexpr char kUpdateName[] = "tev::gfx::D3D11HybridPresentDevice::UpdateLvbFromHDC";
constexpr char kCopyToWindowsName[] = "tev::gfx::D3D11HybridPresentDevice::CopyLvbToWindows";
constexpr char kSeamlessName[] = "tev::gfx::D3D11HybridPresentDevice::CreateSeamlessRenderTarget";
constexpr int32_t kSmallestDxgiSeamlessSide = 16;

bool CopyFromDC(ID3D11Texture2D& texture, HDC source, std::span<const RECT> rects) {
    ComPtr<IDXGISurface1> surface;
    HDC dc = nullptr;
    if (Failed(kUpdateName, texture.QueryInterface(IID_PPV_ARGS(&surface)), "ID3D11Texture2D::QueryInterface") ||
        Failed(kUpdateName, surface->GetDC(FALSE, &dc), "IDXGISurface1::GetDC"))
        return false;
    for (const RECT& rect : rects) {
        if (!BitBlt(dc, rect.left, rect.top, Width(rect), Height(rect), source, rect.left, rect.top, SRCCOPY)) {
            surface->ReleaseDC(nullptr);
            return Refuse("%s:: returns false, BitBlt(srcHDC 0x%p hdcDst 0x%p) rect {%d, %d, %d, %d} failed",
                          kUpdateName, source, dc, rect.left, rect.top, rect.right, rect.bottom);
        }
    }
    RECT box = GetBoundingRect(rects);
    if (SUCCEEDED(surface->ReleaseDC(&box)))
        return true;
    LogError("%s:: IDXGISurface1::ReleaseDC failed, rect {%d, %d, %d, %d} failed, tying with nullptr", kUpdateName,
             box.left, box.top, box.right, box.bottom);
    return !Failed(kUpdateName, surface->ReleaseDC(nullptr), "IDXGISurface1::ReleaseDC");
}

}  // namespace

bool D3D11HybridPresentDevice::Init(const std::shared_ptr<GfxRenderContext>& context) {
    constexpr char kName[] = "tev::gfx::D3D11HybridPresentDevice::Init";
    constexpr uint32_t kFullScreenVideoProfile = 2;
    if (!ReadSettings(context))
        return false;
    lvbBypass_ = context->IsLvbBypass() && !overlayWanted_ && context->GetQwProfile() == kFullScreenVideoProfile;
    swapChainDesc_ =
        DescribeSwapChain(mainWindow_, geometry_.lvbWidth, geometry_.lvbHeight, DXGI_FORMAT_B8G8R8A8_UNORM);

    device_ = CreateSharingDevice(kName, "D3D11CreateDeviceAndSwapChain", context->IsDxgiDebug());
    if (!device_)
        return false;
    device_->GetImmediateContext(&immediate_);
    // Decoders use the device from their own threads.
    ComPtr<ID3D11Multithread> multithread;
    if (!Failed(kName, device_.As(&multithread), "ID3D11Device::QueryInterface<ID3D11Multithread>"))
        multithread->SetMultithreadProtected(TRUE);
    if (context->IsDxgiDebug())
        EnableD3D11DebugLayer();

    lvb_ = CreateSharedTexture(kName, *device_.Get(), geometry_.lvbWidth, geometry_.lvbHeight);
    if (!lvb_.texture)
        return false;
    if (IsOverlayRequired() && !CreateLvbOverlayD3D11Texture())
        return Refuse("%s :: CreateLvbOverlayD3D11Texture failed", kName);
    return PresentDevice::Init(context);
}

void D3D11HybridPresentDevice::Terminate() {
    D3DPresentDevice::Terminate();
    flushTarget_.Reset();
    overlaySurface_.Reset();
    lvb9_ = {};
    flushTexture_.Reset();
    overlay_ = {};
    lvb_ = {};
    if (immediate_)
        DestroyReleasedObjects(*immediate_.Get());
    immediate_.Reset();
    device_.Reset();
    drawingWithD3D9_ = hostPictureCopied_ = false;
}

bool D3D11HybridPresentDevice::SetD3DLvbSurface(const D3DPRESENT_PARAMETERS& parameters, IDirect3DSurface9* surface) {
    // These two belong to the old surface's device.
    overlaySurface_.Reset();
    flushTarget_.Reset();
    lvb9_ = D3D9Lvb("tev::gfx::D3D11HybridPresentDevice::SetD3DLvbSurface", parameters, surface);
    return lvb9_.device != nullptr;
}

bool D3D11HybridPresentDevice::UpdateLvbFromHDC() {
    const HDC host = dirtyRects_.empty() ? nullptr : HostCurrentHdc();
    if (!host)
        return false;
    // The host may have drawn before this device existed.
    if (!std::exchange(hostPictureCopied_, true))
        dirtyRects_ = {LvbRect()};
    CollapseDirtyRectsToBoundingRect(dirtyRects_, 0);
    return CopyFromDC(*lvb_.texture.Get(), host, dirtyRects_) &&
           FlushD3D11Texture(kUpdateName, *lvb_.texture.Get(), flushTexture_);
}

ID3D11Texture2D* D3D11HybridPresentDevice::SourceTexture11() const {
    return (ShowsOverlayCopy() ? overlay_ : lvb_).texture.Get();
}

IDirect3DSurface9* D3D11HybridPresentDevice::SourceSurface9() const {
    return (ShowsOverlayCopy() ? overlaySurface_ : lvb9_.surface).Get();
}

std::unique_ptr<WindowRenderTarget> D3D11HybridPresentDevice::CreateWindowRenderTarget(
    const std::shared_ptr<IWindow>& window) {
    const bool bypass = lvbBypass_ && !dimmed_;
    std::unique_ptr<WindowRenderTarget> target = std::make_unique<D3D11WindowRenderTarget>(
        swapChainDesc_, device_.Get(), SourceTexture{SourceTexture11()}, nullptr, bypass);
    // In bypass nothing else would fill the new buffers.
    if (bypass && lvb9_.device && target->Init(window) && FlushD3D9(kCopyToWindowsName, lvb9_.surface.Get()))
        CopyTextureToWindows(*immediate_.Get(), *lvb_.texture.Get(), {&target, 1}, LvbRect());
    return target;
}

std::unique_ptr<SeamlessRenderTarget> D3D11HybridPresentDevice::CreateSeamlessRenderTarget(const VornWindowInfo& info,
                                                                                           GfxSurface* surface) {
    const int32_t width = Width(info.sessionRect);
    const int32_t height = Height(info.sessionRect);
    std::unique_ptr<SeamlessRenderTarget> target = Allocated([&]() -> std::unique_ptr<SeamlessRenderTarget> {
        if (auto forSurface = GDISeamlessRenderTarget::ForSurface(surface, DimAlpha()))
            return forSurface;
        MarkSeamlessUnstable();
        const auto* const own = dynamic_cast<const D3D9Picture*>(surface);
        if (std::min(width, height) < kSmallestDxgiSeamlessSide) {
            LogInfo("%s :: too small seamless render target, width = %d, height = %d", kSeamlessName, width, height);
            return std::make_unique<D3D9SeamlessRenderTarget>(lvb9_.parameters, lvb9_.device.Get(),
                                                              own ? own->GetGpuSurface() : SourceSurface9(),
                                                              own ? DimAlpha() : 0);
        }
        D3D11SeamlessRenderTarget::Options options;
        if (own && dimmed_)
            options.dimPercentage = dimPercentage_;
        return std::make_unique<D3D11SeamlessRenderTarget>(
            swapChainDesc_, device_.Get(), SourceTexture{own ? own->GetOSSTexture() : SourceTexture11()}, options);
    });
    if (!target)
        LogSeamlessRenderTargetFailure(info);
    return target;
}

void D3D11HybridPresentDevice::LogSeamlessRenderTargetFailure(const VornWindowInfo& info) const {
    LogError("%s :: failed to create D3D11SeamlessRenderTarget, width = %d, height = %d", kSeamlessName,
             Width(info.sessionRect), Height(info.sessionRect));
}

RenderResult D3D11HybridPresentDevice::DrawSeamlessRenderTarget(SeamlessRenderTarget& target) {
    auto* const own = dynamic_cast<D3D9Picture*>(FindSurface(*target.Desc().info));
    if (own && !own->FlushOSSTexture())
        return RenderResult::StepFailed;
    // Video and the panel come from Direct3D 11.
    if (!own && dynamic_cast<D3D9SeamlessRenderTarget*>(&target) &&
        !FlushD3D11Texture("tev::gfx::D3D11HybridPresentDevice::DrawSeamlessRenderTarget", *SourceTexture11(),
                           flushTexture_))
        return RenderResult::StepFailed;
    return PresentDevice::DrawSeamlessRenderTarget(target);
}

// The overlays. Direct3D 9 refreshes the copy and draws the outlines and the dim layer, and Direct2D the panel.

bool D3D11HybridPresentDevice::CreateLvbOverlayD3D11Texture() {
    overlay_ = CreateSharedTexture("tev::gfx::D3D11HybridPresentDevice::CreateLvbOverlayD3D11Texture", *device_.Get(),
                                   geometry_.lvbWidth, geometry_.lvbHeight);
    return overlay_.texture != nullptr;
}

bool D3D11HybridPresentDevice::CreateLvbOverlayD3D9Texture() {
    constexpr char kName[] = "tev::gfx::D3D11HybridPresentDevice::CreateLvbOverlayD3D9Texture";
    if (!overlay_.texture && !CreateLvbOverlayD3D11Texture())
        return false;
    InvalidateOverlayCopy();
    const ComPtr<IDirect3DTexture9> texture = OpenSharedTexture(kName, *lvb9_.device.Get(), overlay_);
    return texture &&
           !Failed(kName, texture->GetSurfaceLevel(0, &overlaySurface_), "LPDIRECT3DDEVICE9::GetSurfaceLevel");
}

bool D3D11HybridPresentDevice::FlushD3D9(const char* caller, IDirect3DSurface9* surface) {
    if (!flushTarget_ && lvb9_.device)
        flushTarget_ = CreateFlushTarget(caller, *lvb9_.device.Get());
    return FlushD3DSurface(lvb9_.device.Get(), surface, flushTarget_.Get()) ||
           Refuse("%s :: FlushD3DSurface failed.", caller);
}

void D3D11HybridPresentDevice::AwaitLvbDrawing() {
    if (lvb9_.device)
        FlushD3D9("tev::gfx::PresentDevice::Resize", lvb9_.surface.Get());
}

bool D3D11HybridPresentDevice::SwitchToD3D9(const char* caller) {
    if (!drawingWithD3D9_)
        drawingWithD3D9_ = lvb9_.device && FlushD3D11Texture(caller, *SourceTexture11(), flushTexture_);
    return drawingWithD3D9_;
}

bool D3D11HybridPresentDevice::SwitchToD3D11(const char* caller) {
    return !std::exchange(drawingWithD3D9_, false) || FlushD3D9(caller, SourceSurface9());
}

bool D3D11HybridPresentDevice::PrepareOverlayCopy() {
    if (overlaySurface_)
        return true;
    if (!lvb9_.device || !CreateLvbOverlayD3D9Texture())
        return false;
    // Until now the targets have shown the LVB itself.
    for (const auto& target : windowTargets_)
        target->SetSourceTexture({overlay_.texture});
    ReleaseSeamlessRenderTargets();
    return true;
}

bool D3D11HybridPresentDevice::RefreshOverlayCopy(std::span<const RECT> rects) {
    if (SwitchToD3D9(kBeginOverlayName) &&
        CopySurfaceRects(kBeginOverlayName, *lvb9_.device.Get(), overlaySurface_.Get(), lvb9_.surface.Get(), rects,
                         RefreshedOutlineAreas()))
        return true;
    // No EndOverlay follows.
    SwitchToD3D11(kBeginOverlayName);
    return false;
}

bool D3D11HybridPresentDevice::DimOverlayCopy(std::span<const RECT> rects) {
    return DrawDimQuad(*lvb9_.device.Get(), overlaySurface_.Get(), rects);
}

bool D3D11HybridPresentDevice::DrawVisualization() {
    if (!HasOutlinesToDraw())
        return true;
    return SwitchToD3D9("tev::gfx::D3D11HybridPresentDevice::DrawVisualization") &&
           DrawVisualizationOn(*lvb9_.device.Get(), SourceSurface9());
}

bool D3D11HybridPresentDevice::DrawInstrumentation() {
    if (!HasPanelToDraw())
        return true;
    if (!SwitchToD3D11("tev::gfx::D3D11HybridPresentDevice::DrawInstrumentation") ||
        !DrawInstrumentationOn(overlay_.texture.Get()))
        return false;
    MarkPanelDirty();
    return true;
}

bool D3D11HybridPresentDevice::EndOverlay() {
    // This is the last step before every present.
    if (lvbBypass_ && !dimmed_)
        CopyDrawingToWindows();
    const bool flushed = SwitchToD3D11("tev::gfx::D3D11HybridPresentDevice::EndOverlay");
    return D3DPresentDevice::EndOverlay() && flushed;
}

// LVB bypass. Only the decoders write into the windows' buffers themselves: the surface still draws on the LVB.

void D3D11HybridPresentDevice::CopyLvbToWindows(const RECT& rect) {
    if (lvbBypass_ && !dimmed_)
        CopyRectsToWindows({&rect, 1});
}

void D3D11HybridPresentDevice::CopyRectsToWindows(std::span<const RECT> rects) {
    const auto copy = [&](const RECT& rect) {
        return CopyTextureToWindows(*immediate_.Get(), *lvb_.texture.Get(), windowTargets_, rect);
    };
    if (!rects.empty() && !(FlushD3D9(kCopyToWindowsName, lvb9_.surface.Get()) && std::ranges::all_of(rects, copy)))
        frameIncomplete_ = true;
}

void D3D11HybridPresentDevice::CopyDrawingToWindows() {
    const std::vector<RECT> videos = BypassDecoderRects();
    std::vector<RECT> drawn;
    for (const RECT& rect : IntersectRects(LvbRect(), dirtyRects_))
        std::ranges::copy(SubtractRects(videos, rect), std::back_inserter(drawn));
    CopyRectsToWindows(drawn);
}

void D3D11HybridPresentDevice::CopyWindowsToLvb(const RECT& rect) {
    constexpr char kName[] = "tev::gfx::D3D11HybridPresentDevice::CopyWindowsToLvb";
    if (windowTargets_.empty() || !lvb9_.device || !FlushD3D9(kName, lvb9_.surface.Get()))
        return;
    CopyDrawingToWindows();
    CopyWindowsToTexture(*immediate_.Get(), *lvb_.texture.Get(), windowTargets_, rect, dirtyRects_);
    FlushD3D11Texture(kName, *lvb_.texture.Get(), flushTexture_);
}

void D3D11HybridPresentDevice::DisableLVBBypass() {
    // While dimmed, the picture is in the LVB, and the windows hold a darkened one.
    if (lvbBypass_ && !dimmed_)
        CopyWindowsToLvb(LvbRect());
    PresentDevice::DisableLVBBypass();
}

}  // namespace tev::gfx

#include "present/targets/D3D9WindowRenderTarget.h"

#include "core/RectReports.h"
#include "core/host/VornMode.h"
#include "core/log/Report.h"
#include "gpu/Textures.h"

namespace tev::gfx {
namespace {

constexpr char kPresentName[] = "tev::gfx::D3D9WindowRenderTarget::Present";
constexpr char kScalingName[] = "tev::gfx::D3D9WindowRenderTarget::UpdateScalingBackBuffer";

// The end of a scrolled or scaled frame, after the update of its back buffer.
RenderResult PresentSwapChain(const char* mode, HRESULT update, const D3D9SwapChain& swapChain) {
    if (FAILED(update)) {
        LogError("%s :: Update%sBackBuffer failed.", kPresentName, mode);
        // The host must hear of a removed device, to replace it.
        const bool removed = HResultToRenderResult(update) == RenderResult::DeviceRemoved;
        return removed ? RenderResult::DeviceRemoved : RenderResult::StepFailed;
    }
    const RenderResult result =
        swapChain.Present("tev::gfx::D3D9WindowRenderTarget::PresentSwapChain", "LPDIRECT3DSWAPCHAIN9::Present");
    if (result != RenderResult::Done)
        LogError("%s :: Present(%s) failed.", kPresentName, mode);
    return result;
}

}  // namespace

bool D3D9WindowRenderTarget::Init(const std::shared_ptr<IWindow>& window) {
    if (!window || !device_ || !source_)
        return false;
    window_ = window;
    const RECT place = window->GetSessionRect();
    const auto even = [](int32_t side) { return static_cast<uint32_t>(std::max(side, 0)) & ~1U; };
    return windowSwapChain_.Create("tev::gfx::D3D9WindowRenderTarget::Init", *device_.Get(), parameters_,
                                   window->GetHwnd(), even(Width(place)), even(Height(place)));
}

void D3D9WindowRenderTarget::Terminate() {
    videoProcessor_.reset();
    scrollSwapChain_.Reset();
    scaleSwapChain_.Reset();
    windowSwapChain_.Reset();
    source_.Reset();
    device_.Reset();
    window_.reset();
}

bool D3D9WindowRenderTarget::CreateSwapChain(D3D9SwapChain& swapChain, uint32_t width, uint32_t height) {
    return swapChain.Create("tev::gfx::D3D9WindowRenderTarget::CreateSwapChain", *device_.Get(), parameters_,
                            window_->GetHwnd(), width, height);
}

bool D3D9WindowRenderTarget::CreateScrollSwapChain(const char* caller, const PresentGeometry& geometry) {
    return CreateSwapChain(scrollSwapChain_, geometry.viewWidth, geometry.viewHeight) ||
           Refuse("%s :: CreateSwapChain (scroll) failed", caller);
}

bool D3D9WindowRenderTarget::CreateScaleSwapChain(const char* caller, const PresentGeometry& geometry) {
    constexpr D3DFORMAT kFormat = D3DFMT_A8R8G8B8;
    videoProcessor_.reset();
    if (!CreateSwapChain(scaleSwapChain_, geometry.windowWidth, geometry.windowHeight))
        return Refuse("%s :: CreateSwapChain (scale) failed", caller);

    videoProcessor_ = CreateVideoProcessor(device_.Get(), geometry.windowWidth, geometry.windowHeight);
    if (videoProcessor_ && !videoProcessor_->Init(device_.Get(), geometry.lvbWidth, geometry.lvbHeight,
                                                  geometry.windowWidth, geometry.windowHeight, kFormat, kFormat)) {
        LogError("%s :: VideoProcessor::Init failed. input color format = %d", caller, kFormat);
        videoProcessor_.reset();
    }
    return true;
}

bool D3D9WindowRenderTarget::Resize(const PresentGeometry& geometry) {
    constexpr char kName[] = "tev::gfx::D3D9WindowRenderTarget::Resize";
    if (!window_ || !device_)
        return Refuse("%s :: one of the resource is not available. Window = %p, D3D9Device = %p", kName, window_.get(),
                      device_.Get());
    const VornMode mode = RendererVornMode();
    if (!mode.UsesSingleWindow())
        return true;
    const PixelSize size = mode.scrolling ? PixelSize{geometry.viewWidth, geometry.viewHeight}
                                          : PixelSize{geometry.windowWidth, geometry.windowHeight};
    // The renderer refuses a larger size before it gets here. The window and then the mode's swap chain take the size,
    // so both limits are checked before either changes; the window takes signed sides, so none is narrowed unchecked.
    if (!FitsLogged(kName, size, kLargestWindow) || !FitsLogged(kName, size, LargestTexture(*device_.Get())))
        return false;
    if (!window_->Resize(static_cast<int32_t>(size.width), static_cast<int32_t>(size.height)))
        return Refuse("%s :: IWindow::Resize failed", kName);
    return mode.scrolling ? CreateScrollSwapChain(kName, geometry) : CreateScaleSwapChain(kName, geometry);
}

RenderResult D3D9WindowRenderTarget::Present(std::span<const RECT> dirtyRects, const PresentGeometry& geometry) {
    if (!window_ || !device_) {
        LogError("%s :: one of the resource is null. Window = %p, D3D9Device = %p", kPresentName, window_.get(),
                 device_.Get());
        return RenderResult::ResourceMissing;
    }
    const VornMode mode = RendererVornMode();
    if (mode.scrolling)
        return Presented(PresentSwapChain("Scrolling", UpdateScrollingBackBuffer(geometry), scrollSwapChain_));
    if (mode.scaling)
        return Presented(PresentSwapChain("Scaling", UpdateScalingBackBuffer(), scaleSwapChain_));

    const RenderResult result = RenderWindow(ChangesToShow(dirtyRects, window_->GetSessionRect()));
    if (result != RenderResult::Done)
        LogError("%s :: RenderPerMonitorWindows(BestResolution) failed.", kPresentName);
    return Presented(result);
}

CopyRects D3D9WindowRenderTarget::ViewAt(_QWPoint origin, IDirect3DSurface9& buffer) const {
    const RECT whole = SurfaceRect(buffer);
    CopyRects rects = {Moved(whole, origin.x, origin.y), whole};
    return ClipTogether(SurfaceRect(*source_.Get()), rects.source, rects.destination) ? rects : CopyRects{};
}

HRESULT D3D9WindowRenderTarget::Fill(const char* caller, const char* route, IDirect3DSurface9& buffer,
                                     const CopyRects& rects) {
    const HRESULT result = FillBackBuffer(*device_.Get(), buffer, *source_.Get(), rects);
    if (FAILED(result)) {
        const auto& [from, to] = rects;
        LogError("%s :: StretchRect (%s) failed. SrcRect = {%d, %d, %d, %d}, DestRect = {%d, %d, %d, %d} failed.",
                 caller, route, from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom);
    }
    return Reported(caller, result, "LPDIRECT3DDEVICE9::StretchRect");
}

RenderResult D3D9WindowRenderTarget::RenderWindow(std::span<const RECT> dirtyRects) {
    constexpr char kName[] = "tev::gfx::D3D9WindowRenderTarget::RenderWindow";
    if (!windowSwapChain_.Get()) {
        LogError("%s :: one of the resource is null. Window = %p, D3D9Device = %p, RenderTarget = %p", kName,
                 window_.get(), device_.Get(), nullptr);
        return RenderResult::ResourceMissing;
    }
    ComPtr<IDirect3DSurface9> buffer;
    if (const HRESULT result = windowSwapChain_.GetBackBuffer(kName, buffer); FAILED(result))
        return HResultToRenderResult(result);

    const RECT place = window_->GetSessionRect();
    const CopyRects rects = ViewAt({place.left, place.top}, *buffer.Get());
    if (IntersectRects(rects.source, dirtyRects).empty()) {
        TRACE_INFO("nothing to present", place);
        return RenderResult::Done;
    }
    if (const HRESULT result = Fill(kName, "LVBSurface=>RenderTarget", *buffer.Get(), rects); FAILED(result))
        return HResultToRenderResult(result);
    return windowSwapChain_.Present(kName, "IDirect3DSwapChain9::Present");
}

HRESULT D3D9WindowRenderTarget::UpdateScrollingBackBuffer(const PresentGeometry& geometry) {
    constexpr char kName[] = "tev::gfx::D3D9WindowRenderTarget::UpdateScrollingBackBuffer";
    if (!scrollSwapChain_.Get() && !CreateScrollSwapChain(kName, geometry))
        return E_FAIL;
    ComPtr<IDirect3DSurface9> buffer;
    if (const HRESULT result = scrollSwapChain_.GetBackBuffer(kName, buffer); FAILED(result))
        return result;
    return Fill(kName, "Device=>ScrollingRT", *buffer.Get(), ViewAt(geometry.viewOffset, *buffer.Get()));
}

HRESULT D3D9WindowRenderTarget::UpdateScalingBackBuffer() {
    if (!scaleSwapChain_.Get()) {
        LogError("%s :: scale swap chain is not available.", kScalingName);
        return E_FAIL;
    }
    ComPtr<IDirect3DSurface9> buffer;
    if (const HRESULT result = scaleSwapChain_.GetBackBuffer(kScalingName, buffer); FAILED(result))
        return result;
    const CopyRects rects = {SurfaceRect(*source_.Get()), SurfaceRect(*buffer.Get())};
    if (ScaleWithVideoProcessor(*buffer.Get(), rects))
        return S_OK;
    return Fill(kScalingName, "Device=>ScalingRT", *buffer.Get(), rects);
}

bool D3D9WindowRenderTarget::ScaleWithVideoProcessor(IDirect3DSurface9& buffer, const CopyRects& rects) {
    if (!videoProcessor_ || !videoProcessor_->IsReady())
        return false;
    // The processor reads only video surfaces. The device's back buffer is one, and a texture's level is not.
    ComPtr<IDirect3DSurface9> input;
    if (Failed(kScalingName, device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &input),
               "LPDIRECT3DDEVICE9::GetBackBuffer"))
        return false;
    if (input.Get() != source_.Get() &&
        Failed(kScalingName, device_->StretchRect(source_.Get(), nullptr, input.Get(), nullptr, D3DTEXF_NONE),
               "LPDIRECT3DDEVICE9::StretchRect"))
        return false;
    const HRESULT result = videoProcessor_->VideoProcessBltHD(rects.source, rects.destination, input.Get(), &buffer);
    return SUCCEEDED(result) ||
           Refuse("%s :: DXVAHDVideoProcessor::VideoProcessBltHD failed, hResult = %lX.", kScalingName, result);
}

}  // namespace tev::gfx

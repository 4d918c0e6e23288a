#include "present/targets/D3D9SeamlessRenderTarget.h"

#include "core/log/Report.h"
#include "present/overlays/D3D9Overlays.h"

namespace tev::gfx {

bool D3D9SeamlessRenderTarget::Init(const SeamlessTargetDesc& desc) {
    return device_ && source_ && SeamlessRenderTarget::Init(desc) &&
           CreateSwapChain("tev::gfx::D3D9SeamlessRenderTarget::Init");
}

void D3D9SeamlessRenderTarget::Terminate() {
    SeamlessRenderTarget::Terminate();
    swapChain_.Reset();
    source_.Reset();
}

bool D3D9SeamlessRenderTarget::Resize() {
    if (!device_ || !desc_.info || !CreateSwapChain("tev::gfx::D3D9SeamlessRenderTarget::Resize"))
        return false;
    desc_.sessionRect = desc_.info->sessionRect;
    return true;
}

bool D3D9SeamlessRenderTarget::CreateSwapChain(const char* caller) {
    const int32_t width = Width(desc_.info->sessionRect);
    const int32_t height = Height(desc_.info->sessionRect);
    swapChain_.Reset();
    if (width > 0 && height > 0 &&
        swapChain_.Create("tev::gfx::D3D9SeamlessRenderTarget::CreateSwapChain", *device_.Get(), parameters_,
                          desc_.window, width, height))
        return true;
    return Refuse("%s :: Render target creation failed for HostId = %d, width = %d, height = %d.", caller,
                  desc_.info->hostId, width, height);
}

RenderResult D3D9SeamlessRenderTarget::Present(std::span<const RECT> dirtyRects) {
    constexpr char kName[] = "tev::gfx::D3D9SeamlessRenderTarget::Present";
    if (!CanPresent(kName, swapChain_.Get()))
        return RenderResult::ResourceMissing;
    ComPtr<IDirect3DSurface9> buffer;
    if (const HRESULT result = swapChain_.GetBackBuffer(kName, buffer); FAILED(result))
        return HResultToRenderResult(result);

    const RECT from = SurfaceRect(*source_.Get());
    const RECT to = SurfaceRect(*buffer.Get());
    const auto rects =
        GetSeamlessRects(*desc_.info, {from.right, from.bottom}, {to.right, to.bottom}, desc_.ownSurface);
    if (!rects)
        return RenderResult::StepFailed;
    if (IntersectRects(rects->source, dirtyRects).empty()) {
        TRACE_INFO("nothing to present", desc_.hostId);
        return RenderResult::Done;
    }
    const HRESULT result = FillBackBuffer(*device_.Get(), *buffer.Get(), *source_.Get(), *rects);
    if (Failed(kName, result, "LPDIRECT3DDEVICE9::StretchRect"))
        return HResultToRenderResult(result);
    if (dimAlpha_ != 0)
        DrawTransperancy(*device_.Get(), buffer.Get(), {&rects->destination, 1}, dimAlpha_);
    return swapChain_.Present(kName, "LPDIRECT3DDEVICE9::Present");
}

}  // namespace tev::gfx

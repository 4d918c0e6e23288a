#include "d3d11/D3D11Renderer.h"

#include <algorithm>

#include "core/system/Adapters.h"
#include "core/system/GraphicsLibraries.h"
#include "core/system/SystemInfo.h"
#include "d3d11/D3D11Surface.h"
#include "renderer/DecoderFactory.h"
#include "video/Kelvor.h"

namespace tev::gfx {
namespace {

constexpr const char* kInitialize = "tev::gfx::D3D11Renderer::Initialize";

SIZE ToSize(PixelSize size) {
    return {Saturate(size.width), Saturate(size.height)};
}

}  // namespace

bool D3D11Renderer::IsD3DX11Present() {
    return CheckD3D11Libraries("tev::gfx::D3D11Renderer::IsD3DX11Present");
}

bool D3D11Renderer::Initialize(GfxContext* context) {
    return Locked(kInitialize, false, [&] {
        if (!context)
            return Refuse("%s :: GfxContext is NULL.", kInitialize);
        if (!Renderer::Initialize(context))
            return Refuse("%s :: Renderer::Initialize failed.", kInitialize);
        if (!context_->GetWindow())
            return Refuse("%s :: window handle is NULL.", kInitialize);
        TRACE_ENTRY_EXIT(kInitialize, context_->GetSessionWidth(), context_->GetSessionHeight(), context_->GetWindow(),
                         RendererVornMode().seamless);
        if (!IsD3DX11Present())
            return false;

        AdjustSettings();
        pixelFormat_ = ChoosePixelFormat();
        if (!CreateD3D11DeviceAndResources())
            return Refuse("%s :: CreateD3D11DeviceAndResources failed!!.", kInitialize);
        LogInfo("%s :: CreateD3D11DeviceAndResources succeeded.", kInitialize);

        context_->GetStatistics()->rendererType = GetRendererType();
        SaveConfiguration();
        KelvorStartQwsrContext(device_.Get(), immediateContext_.Get());
        LogInfo("%s:: Renderer is %s(%s), With %s", kInitialize, GetRendererTypeName(GetRendererType()),
                GpuVendorToString(GetD3D11PresentDevice()->GetGpuVendor()),
                presentDevice_->IsLVBBypassEnabled() ? "LvbBypass" : "Lvb");
        return true;
    });
}

void D3D11Renderer::AdjustSettings() {
    if (!context_->IsUseMultiGPUs() && CheckMultiGpuBeingUsedOwnFactory()) {
        context_->SetCopyEngineBehaviour(CopyEngine::CopyEngineBehaviour::None);
        LogInfo("%s :: Multi-GPU detected, disabling copy engine.", kInitialize);
    }
    if (RendererVornMode().seamless) {
        context_->SetLvbBypass(0);
        D3DRenderSettings& settings = *context_->GetD3DCommandSettings();
        if (!settings.optimizeGpuMemoryUseConfigured)
            context_->SetOptimizeGpuMemoryUse(true);
        if (!settings.enableOptimizedBltCopyConfigured) {
            LogInfo("%s :: enabling optimized blt copy.", "Initialize");
            settings.enableOptimizedBltCopy = true;
        }
    }
    context_->SetDirect3DVersion(1);
}

DXGI_FORMAT D3D11Renderer::ChoosePixelFormat() const {
    if (colorMode_ != Colorspace10Bit)
        return DXGI_FORMAT_B8G8R8A8_UNORM;
    // Direct2D, which draws the overlays, has no 10-bit format.
    const bool overlays = context_->IsVisualizationEnabled() || context_->IsVisualInst();
    return overlays || GetDefaultAdapterVendor() == CopyEngine::GpuVendor::Nvidia ? DXGI_FORMAT_R16G16B16A16_FLOAT
                                                                                  : DXGI_FORMAT_R10G10B10A2_UNORM;
}

bool D3D11Renderer::CreateD3D11DeviceAndResources() {
    constexpr const char* kName = "tev::gfx::D3D11Renderer::CreateD3D11DeviceAndResources";
    presentDevice_ = std::make_unique<D3D11PresentDevice>(pixelFormat_);
    if (!presentDevice_->Init(context_)) {
        presentDevice_.reset();
        return Refuse("%s :: D3D11PresentDevice::Init failed", kName);
    }
    LogInfo("%s :: D3D11PresentDevice::Init succeeded", kName);

    const D3DRenderSettings& settings = *context_->GetD3DCommandSettings();
    resources_ = std::make_shared<D3DRenderResources>(pixelFormat_, settings.optimizeGpuMemoryUse,
                                                      settings.uploadBufferMaxPoolSize);
    const D3D11PresentDevice& device = *GetD3D11PresentDevice();
    device_ = device.GetDevice();
    immediateContext_ = device.GetImmediateContext();
    hybrid_ = device.IsUsingD3D12WindowTarget();
    presentDevice_->SetSurfaces(&surfaces_);
    return UpdateSizeForMode();
}

bool D3D11Renderer::Uninitialize() {
    Locked(__func__, [&] {
        if (device_)
            KelvorStopQwsrContext(device_.Get(), immediateContext_.Get());
        device_.Reset();
        immediateContext_.Reset();
        resources_.reset();
        presentDevice_.reset();
    });
    return Renderer::Uninitialize();
}

GfxSurface* D3D11Renderer::CreateSurface(uint32_t id, uint32_t width, uint32_t height) {
    constexpr const char* kName = "tev::gfx::D3D11Renderer::CreateSurface";
    return Locked<GfxSurface*>(kName, nullptr, [&]() -> GfxSurface* {
        if (!device_ || !context_) {
            LogError("%s :: One of the required resource is null. D3D11Device = %p, VistrelContext %p", kName,
                     device_.Get(), context_.get());
            return nullptr;
        }
        unique_gfx<D3D11Surface> surface(new (std::nothrow) D3D11Surface(
            *this, resources_, context_->GetCopyEngineBehaviour(), *context_->GetD3DCommandSettings()));
        if (!surface) {
            LogError("%s :: fail to allocate oss", kName);
            return nullptr;
        }
        const bool initialised = surface->Initialize(id, width, height, colorMode_);
        LogMessage(initialised ? LogInfoSink : LogErrorSink,
                   "%s :: D3D11 Surface Initialization %s for Surface ID: %d, width %d, height %d, ColorMode: %d",
                   kName, initialised ? "successful" : "failed", id, width, height, colorMode_);
        if (!initialised)
            return nullptr;
        surfaces_[id] = surface.get();
        SizeRenderResources();
        return surface.release();
    });
}

void D3D11Renderer::SizeRenderResources() {
    if (colorMode_ != Colorspace10Bit)
        resources_->SetSize(ToSize(CollectSurfaces(false)), ToSize(CollectSurfaces(true)));
}

GfxDecoder* D3D11Renderer::CreateDecoder(_Codec codec, _Colorspace source, const _QWRect* destination, float scale,
                                         IDecodeBuffer* buffer, bool hardware, GfxSurface* target) {
    return Guarded<GfxDecoder*>(__func__, nullptr, [&]() -> GfxDecoder* {
        std::unique_lock lock(lock_);
        D3D11Surface* const surface = D3D11Surface::FromHost(target, *this);
        if (!surface || !context_)
            return nullptr;
        const DecoderOutput output = {
            .format = {surface->IsAlphaRendering() ? ColorspaceRgb24 : ColorspaceRgb32, pixelFormat_,
                       source == Colorspace10Bit ? D3DFMT_A16B16G16R16 : D3DFMT_A8R8G8B8},
            .d3d11Texture = surface->GetSourceTexture().texture,
            .beforeDecode = [surface] { return Surface::FromHost(surface) && surface->ExecutePendingGpuWork(); },
            .afterDecode = [surface] { return Surface::FromHost(surface) && surface->SyncPendingGpuWork(); }};
        std::vector<DecoderCandidate> candidates;
        if (hardware)
            candidates.push_back({DecoderDeviceD3D11, true});
        if (context_->IsUseGpuForColorConversion() && codec != CodecHwOnly)
            candidates.push_back({DecoderDeviceD3D11, false});
        lock.unlock();
        return CreateBestDecoder({codec, source, destination, scale, buffer}, *surface, candidates, output);
    });
}

RenderResult D3D11Renderer::Flush(bool full, const UpdateRegionHolder* update, GfxSurface* surface) {
    constexpr const char* kName = "tev::gfx::D3D11Renderer::Flush";
    return Locked(kName, RenderResult::StepFailed, [&] {
        TRACE_ENTRY_EXIT(kName, full);
        D3D11Surface* const ownSurface = D3D11Surface::FromHost(surface, *this);
        if (!full && !ownSurface) {
            TRACE_ERROR("no surface to flush");
            return RenderResult::NothingToFlush;
        }
        if (!device_) {
            TRACE_ERROR("no device");
            return RenderResult::ResourceMissing;
        }

        RenderResult result = FlushAndPresent(full, update, ownSurface);
        // A removal may show as any failure; or as none, when no command was left that could draw.
        if (FAILED(device_->GetDeviceRemovedReason()))
            result = RenderResult::DeviceRemoved;
        if (result != RenderResult::Done)
            LogError("%s :: PresentDevice::Present failed. error %d", kName, result);
        if (result == RenderResult::DeviceRemoved)
            RequestWindowsReinit(1);
        TRACE_ENTRY_EXIT(kName, result);
        return result;
    });
}

RenderResult D3D11Renderer::FlushAndPresent(bool full, const UpdateRegionHolder* update, GfxSurface* surface) {
    const bool pending = HasPendingDirtyRects();
    bool complete = true;
    for (const auto& [id, each] : surfaces_)
        complete &= each->PerformPendingOperations();
    Renderer::Flush(full, update, surface);

    RenderResult result = RenderResult::Done;
    if (full != pending) {
        complete &= GetD3D11PresentDevice()->GetLvb()->CompleteBackBuffers();
        result = presentDevice_->Present(full);
    } else {
        TRACE_INFO("nothing to present", full);
    }
    for (const auto& [id, each] : surfaces_)
        each->OnPresent();
    return result == RenderResult::Done && !complete ? RenderResult::StepFailed : result;
}

bool D3D11Renderer::FlushSurfaces() {
    return Locked(__func__, false, [&] {
        return std::ranges::all_of(surfaces_,
                                   [](const auto& entry) { return entry.second->ExecuteAndWaitPendingOperations(); });
    });
}

}  // namespace tev::gfx

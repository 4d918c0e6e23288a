// The surface's life and its hooks. The drawing commands are in D3D11SurfaceCommands.cpp.
#include "d3d11/D3D11Surface.h"

#include <string>

#include "d3d11/D3D11Bitmap.h"
#include "d3d11/D3D11Renderer.h"

namespace tev::gfx {

using CopyEngine::D3D12CopyEngine;

D3D11Surface::Gpu::Gpu(const CommandRendererParams& params)
    : resources(params.resources),
      copyEngine(params.copyEngine),
      lvb(params.lvb),
      fills(params),
      copies(params),
      uploads(params),
      entry(resources->AddOssResource(params.surfaceId, {copyEngine, lvb, &uploads})) {}

D3D11Surface::Gpu::~Gpu() {
    // The primary surface's picture outlives it.
    Guarded("tev::gfx::D3D11Surface::Terminate", [&] { uploads.PerformPendingOperations(); });
    Guarded("tev::gfx::D3D11Surface::Terminate", [&] { resources->RemoveOssResource(entry); });
}

D3D11Surface::D3D11Surface(D3D11Renderer& renderer, std::shared_ptr<D3DRenderResources> resources,
                           CopyEngine::CopyEngineBehaviour copyEngineFlags, const D3DRenderSettings& settings)
    : Surface(renderer), resources_(std::move(resources)), copyEngineFlags_(copyEngineFlags), settings_(settings) {}

D3D11Surface* D3D11Surface::FromHost(const GfxSurface* surface, const Renderer& renderer) {
    auto* const found = dynamic_cast<D3D11Surface*>(Surface::FromHost(surface));
    return found && &found->renderer_ == &renderer ? found : nullptr;
}

D3D11PresentDevice* D3D11Surface::GetPresentDevice() const {
    return static_cast<const D3D11Renderer&>(renderer_).GetD3D11PresentDevice();
}

bool D3D11Surface::Initialize(uint32_t id, uint32_t width, uint32_t height, _Colorspace /*colorspace*/) {
    return renderer_.Locked("tev::gfx::D3D11Surface::Initialize", false, [&] {
        const D3D11PresentDevice* const device = GetPresentDevice();
        if (!device || !device->GetLvb())
            return Refuse("%s :: invalid present device", "D3D11Surface");
        if (gpu_ || !resources_) {
            TRACE_ERROR("a surface is initialised only once", id);
            return false;
        }
        id_ = id;
        width_ = width;
        height_ = height;
        const std::shared_ptr<D3D11Lvb> lvb = CreateD3D11Lvb(*device);
        if (!lvb)
            return false;
        drawable_ = Intersection(Bounds(), lvb->Bounds());
        CreateSharedRenderResource(CreateCopyEngine(device->GetLvbCopyEngine(), *lvb), lvb);
        gpu_->fills.Init();
        return true;
    });
}

void D3D11Surface::CreateSharedRenderResource(std::shared_ptr<D3D12CopyEngine> copyEngine,
                                              std::shared_ptr<D3D11Lvb> lvb) {
    gpu_.emplace(CommandRendererParams{.surfaceId = id_,
                                       .width = static_cast<uint32_t>(drawable_.right),
                                       .height = static_cast<uint32_t>(drawable_.bottom),
                                       .settings = settings_,
                                       .resources = resources_,
                                       .copyEngine = std::move(copyEngine),
                                       .lvb = std::move(lvb)});
}

std::shared_ptr<D3D11Lvb> D3D11Surface::CreateD3D11Lvb(const D3D11PresentDevice& device) const {
    const std::shared_ptr<D3D11Lvb>& primary = device.GetLvb();
    if (IsPrimary())
        return primary;
    const ComPtr<ID3D11Texture2D> texture =
        device.CreateD3D11Texture("tev::gfx::D3D11Surface::CreateD3D11Lvb", width_, height_);
    if (!texture)
        return nullptr;
    try {
        return std::make_shared<D3D11Lvb>(texture.Get(), primary->GetFence(), false, primary->GetTracker());
    } catch (const std::exception& error) {
        LogError("%s :: fail to allocate D3D11Lvb for OSS. error %s.\n", "CreateD3D11Lvb", error.what());
        return nullptr;
    }
}

// Without an engine the surface draws with Direct3D 11 alone.
std::shared_ptr<D3D12CopyEngine> D3D11Surface::CreateCopyEngine(const std::shared_ptr<D3D12CopyEngine>& primary,
                                                                const D3D11Lvb& lvb) const {
    constexpr const char* kName = "CreateCopyEngine";
    if (!HasAll(copyEngineFlags_, CopyEngine::CopyEngineBehaviour::UseD3D12) || !primary)
        return nullptr;
    if (IsPrimary())
        return primary;
    try {
        CopyEngine::D3D12CopyEngineParams params = primary->GetParams();
        params.destination.Reset();
        auto engine = std::make_shared<D3D12CopyEngine>(std::move(params));
        const std::string id = std::to_string(id_);
        if (!engine->Init("CopyEngineOSS_" + id, lvb.GetDevice(), lvb.GetTexture(), primary->GetFlags())) {
            LogError("%s :: Copy Engine (OSS Dest) initialization failed.", kName);
        } else if (!engine->IsUsingD3D12()) {
            LogError("%s :: Copy Engine (OSS Dest) d3d12 initialization failed.", kName);
        } else {
            engine->RegisterDestination("LvbTexture12_" + id);
            return engine;
        }
    } catch (const std::exception& error) {
        LogError("%s :: fail to allocate copy engine object. error %s.\n", kName, error.what());
    }
    return nullptr;
}

void D3D11Surface::Terminate() {
    LockedTeardown("tev::gfx::D3D11Surface::Terminate", [&] {
        clipRegion_.reset();
        gpu_.reset();
        resources_.reset();
        alphaRendering_ = false;
        id_ = width_ = height_ = 0;
        data_ = {};
        targetHandle_ = nullptr;
    });
}

bool D3D11Surface::PerformPendingOperations() {
    return renderer_.Locked(__func__, false, [&] { return !gpu_ || gpu_->uploads.PerformPendingOperations(); });
}

bool D3D11Surface::ExecuteAndWaitPendingOperations() {
    return renderer_.Locked(__func__, false, [&] {
        const bool performed = PerformPendingOperations();
        return (!gpu_ || gpu_->entry->second.ExecuteAndWait()) && performed;
    });
}

bool D3D11Surface::ExecutePendingGpuWork() {
    constexpr const char* kName = "ExecutePendingGpuWork";
    return renderer_.Locked(kName, false, [&] {
        if (!gpu_)
            return true;
        const bool performed = PerformPendingOperations();
        if (IsUsingD3D12(gpu_->copyEngine) &&
            Failed(kName, gpu_->copyEngine->WaitD3D11ImmediateContextOnD3D12CommandQueues(),
                   "D3D12CopyEngine::WaitD3D11ImmediateContextOnD3D12CommandQueues"))
            return false;
        return !Failed(kName, gpu_->lvb->Execute(), "D3D11Lvb::Execute") && performed;
    });
}

bool D3D11Surface::SyncPendingGpuWork() {
    constexpr const char* kName = "SyncPendingGpuWork";
    return renderer_.Locked(kName, false, [&] {
        if (!gpu_)
            return true;
        if (IsUsingD3D12(gpu_->copyEngine) &&
            Failed(kName, gpu_->copyEngine->WaitD3D12CommandQueueOnD3D11ImmediateContext(),
                   "D3D12CopyEngine::WaitD3D12CommandQueueOnD3D11ImmediateContext"))
            return false;
        resources_->SetLastWriter(LastWriter::Decode);
        return true;
    });
}

GfxBitmap* D3D11Surface::CreateGfxBitmap() {
    return renderer_.Locked<GfxBitmap*>(__func__, nullptr, [&]() -> GfxBitmap* {
        if (!gpu_)
            return nullptr;
        D3D11PresentDevice* const device = GetPresentDevice();
        if (IsPrimary() && device && device->IsLVBBypassEnabled() && gpu_->lvb->GetSwapChains()->IsEmpty()) {
            TRACE_ERROR("no swap chain to read the picture from");
            device->DisableLVBBypass();
        }
        return new D3D11Bitmap(*this, resources_);
    });
}

void D3D11Surface::ClearDirtyRects() {
    renderer_.Locked(__func__, [&] {
        dirtyRects_.clear();
        if (resources_)
            resources_->SetLastWriter(LastWriter::FrameEnd);
    });
}

void D3D11Surface::OnPresent() {
    renderer_.Locked(__func__, [&] {
        if (gpu_)
            gpu_->lvb->SetPresented();
    });
}

SourceTexture D3D11Surface::GetSourceTexture() const {
    return gpu_ ? SourceTexture{gpu_->lvb->GetTexture(), gpu_->copyEngine} : SourceTexture{};
}

}  // namespace tev::gfx

#include "gpu/D3DRenderResources.h"

#include <algorithm>

#include "gpu/Textures.h"

namespace tev::gfx {
namespace {

constexpr uint32_t kEmbeddedPoolLimit = 3;
constexpr uint32_t kSharedPoolLimit = 2000;

}  // namespace

bool OssResource::ExecuteAndWait() const {
    const bool engineDone = !IsUsingD3D12(copyEngine) || SUCCEEDED(copyEngine->ExecuteAndWaitAllOperationQueue());
    return SUCCEEDED(lvb->ExecuteAndWaitOperationQueue()) && engineDone;
}

D3DRenderResources::OssResources::iterator D3DRenderResources::AddOssResource(uint32_t id, OssResource resource) {
    return surfaces_.emplace(id, std::move(resource));
}

void D3DRenderResources::RemoveOssResource(OssResources::iterator entry) {
    const OssResources::node_type removed = surfaces_.extract(entry);
    removed.mapped().ExecuteAndWait();
    if (surfaces_.empty())
        DropSizedResources();
    s2sTextures_.erase(removed.key());
}

void D3DRenderResources::PerformPendingUploads() {
    for (const auto& [id, surface] : surfaces_) {
        if (surface.uploads)
            surface.uploads->PerformPendingOperations();
    }
}

bool D3DRenderResources::WaitAllOssResources() {
    PerformPendingUploads();
    return std::ranges::all_of(surfaces_, [](const auto& entry) { return entry.second.ExecuteAndWait(); });
}

void D3DRenderResources::ExecuteAndWaitAllOperationQueue() {
    for (const auto& [id, surface] : surfaces_) {
        if (Failed("tev::gfx::D3D11UploadBufferPool::ExecuteAndWaitAllOperationQueue",
                   surface.lvb->ExecuteAndWaitOperationQueue(), "D3D11Lvb::ExecuteAndWaitOperationQueue"))
            return;
    }
}

void D3DRenderResources::SetSize(SIZE current, SIZE smallestBuffer) {
    if (current.cx == currentSize_.cx && current.cy == currentSize_.cy)
        return;
    currentSize_ = current;
    smallestBuffer_ = smallestBuffer;
    if (WaitAllOssResources())
        DropSizedResources();
}

void D3DRenderResources::DropSizedResources() {
    embeddedD3D11Pool_.reset();
    embeddedD3D12Pool_.reset();
    s2sTextures_.clear();
}

const OssResource* D3DRenderResources::GetFirstSurface(const char* function) const {
    if (!surfaces_.empty())
        return &surfaces_.begin()->second;
    LogError("%s :: empty oss resource", function);
    return nullptr;
}

D3D11Lvb* D3DRenderResources::GetFirstLvb(const char* function) const {
    const OssResource* const surface = GetFirstSurface(function);
    if (surface && !surface->lvb)
        LogError("%s :: lvb is nullptr", function);
    return surface ? surface->lvb.get() : nullptr;
}

ID3D11Device* D3DRenderResources::GetD3D11Device() const {
    const D3D11Lvb* const lvb = GetFirstLvb("GetD3D11Device");
    return lvb ? lvb->GetDevice() : nullptr;
}

// All the engines share one device and its queues, so any that works on Direct3D 12 will do.
const CopyEngine::D3D12CopyEngine* D3DRenderResources::FindD3D12Engine(const char* function) const {
    if (!GetFirstSurface(function))
        return nullptr;
    for (const auto& [id, surface] : surfaces_) {
        if (IsUsingD3D12(surface.copyEngine))
            return surface.copyEngine.get();
    }
    LogError("%s :: copyEngine is nullptr or its in fallback mode", function);
    return nullptr;
}

std::shared_ptr<CopyEngine::D3D12CopyEngine> D3DRenderResources::GetCopyEngine() const {
    const OssResource* const first = GetFirstSurface("GetCopyEngine");
    return first ? first->copyEngine : nullptr;
}

ID3D12Device* D3DRenderResources::GetD3D12Device() const {
    constexpr char kName[] = "GetD3D12Device";
    const OssResource* const first = GetFirstSurface(kName);
    if (!first)
        return nullptr;
    if (!IsUsingD3D12(first->copyEngine)) {
        LogError("%s :: copyEngine is nullptr or its in fallback mode", kName);
        return nullptr;
    }
    return first->copyEngine->GetD3D12Device();
}

template <class Pool, class... Args>
bool D3DRenderResources::MakePool(std::shared_ptr<Pool>& pool, FormatFor<const char*, const char*> failure,
                                  Args&&... args) {
    try {
        pool = std::make_shared<Pool>(std::forward<Args>(args)...);
        return true;
    } catch (const std::exception& error) {
        LogError(failure, "D3DRenderResources", error.what());
        return false;
    }
}

template <class Pool>
bool D3DRenderResources::FitEmbeddedPool(std::shared_ptr<Pool>& pool, uint32_t& width, uint32_t& height) {
    width = std::max<uint32_t>(width, smallestBuffer_.cx);
    height = std::max<uint32_t>(height, smallestBuffer_.cy);
    if (!pool || !pool->IsAboveLargest(width, height))
        return true;
    if (!WaitAllOssResources())
        return false;
    pool.reset();
    return true;
}

UploadLease<D3D11UploadBuffer> D3DRenderResources::TakeBuffer(std::shared_ptr<D3D11UploadBufferPool>& pool,
                                                              uint32_t maxCount, uint32_t width, uint32_t height) {
    if (pool && !pool->HasRoomFor(width, height))
        PerformPendingUploads();
    if (!pool) {
        const D3D11Lvb* const lvb = GetFirstLvb("GetD3D11Device");
        if (!lvb || !MakePool(pool, "%s :: fail to allocate D3D11UploadBufferPool object. error %s.\n",
                              UploadPoolSettings{format_, maxPoolBytes_, maxCount}, lvb->GetDevice(), lvb->GetTracker(),
                              [this] { ExecuteAndWaitAllOperationQueue(); }))
            return {};
    }
    return pool->GetUnusedUploadBuffer(width, height);
}

UploadLease<D3D12UploadBuffer> D3DRenderResources::TakeBuffer(std::shared_ptr<D3D12UploadBufferPool>& pool,
                                                              uint32_t maxCount, D3D12_COMMAND_LIST_TYPE type,
                                                              uint32_t width, uint32_t height) {
    if (pool && !pool->HasRoomFor(width, height))
        PerformPendingUploads();
    if (!pool) {
        const CopyEngine::D3D12CopyEngine* const engine = FindD3D12Engine("GetCopyEngine");
        if (!engine || !MakePool(pool, "%s :: fail to allocate D3D12UploadBufferPool object. error %s.\n",
                                 UploadPoolSettings{format_, maxPoolBytes_, maxCount}, *engine))
            return {};
    }
    return pool->GetUnusedUploadBuffer(type, width, height);
}

UploadLease<D3D11UploadBuffer> D3DRenderResources::GetD3D11UploadBuffer(uint32_t width, uint32_t height) {
    if (!FitEmbeddedPool(embeddedD3D11Pool_, width, height))
        return {};
    return TakeBuffer(embeddedD3D11Pool_, kEmbeddedPoolLimit, width, height);
}

UploadLease<D3D11UploadBuffer> D3DRenderResources::GetSharedD3D11UploadBuffer(uint32_t width, uint32_t height) {
    if (sharedD3D11Pool_ && !HearsFromFrameBuffers(*sharedD3D11Pool_))
        return {};
    return TakeBuffer(sharedD3D11Pool_, kSharedPoolLimit, width, height);
}

// A buffer that the GPU was given comes back through the tracker of the frame buffer that used it, and a pool that
// listens to another would lose each one.
bool D3DRenderResources::HearsFromFrameBuffers(const D3D11UploadBufferPool& pool) const {
    const D3D11Lvb* const lvb = surfaces_.empty() ? nullptr : surfaces_.begin()->second.lvb.get();
    if (!lvb || pool.GetTracker() == lvb->GetTracker().get())
        return true;
    LogError("%s :: the shared D3D11UploadBufferPool listens to another tracker.", "GetSharedD3D11UploadBuffer");
    return false;
}

UploadLease<D3D12UploadBuffer> D3DRenderResources::GetD3D12UploadBuffer(D3D12_COMMAND_LIST_TYPE type, uint32_t width,
                                                                        uint32_t height) {
    if (!FitEmbeddedPool(embeddedD3D12Pool_, width, height))
        return {};
    return TakeBuffer(embeddedD3D12Pool_, kEmbeddedPoolLimit, type, width, height);
}

UploadLease<D3D12UploadBuffer> D3DRenderResources::GetSharedD3D12UploadBuffer(D3D12_COMMAND_LIST_TYPE type,
                                                                              uint32_t width, uint32_t height) {
    return TakeBuffer(sharedD3D12Pool_, kSharedPoolLimit, type, width, height);
}

bool D3DRenderResources::ReleaseUploadBuffers() {
    if (embeddedD3D11Pool_ && !WaitAllOssResources())
        return false;
    embeddedD3D11Pool_.reset();
    return true;
}

// Work that is queued holds a reference to a texture that is replaced here.
D3DRenderResources::S2STextures& D3DRenderResources::FindS2STextures(uint32_t id, uint32_t width, uint32_t height) {
    if (optimizeGpuMemoryUse_) {
        id = 0;
        width = std::max<uint32_t>(width, currentSize_.cx);
        height = std::max<uint32_t>(height, currentSize_.cy);
    }
    S2STextures& textures = s2sTextures_[id];
    if (width > textures.width || height > textures.height)
        textures = {.width = std::max(width, textures.width), .height = std::max(height, textures.height)};
    return textures;
}

ID3D11Texture2D* D3DRenderResources::GetD3D11S2SResource(uint32_t id, uint32_t width, uint32_t height) {
    S2STextures& textures = FindS2STextures(id, width, height);
    if (!textures.d3d11)
        textures.d3d11 = CreateD3D11S2SResource(textures.width, textures.height);
    return textures.d3d11.Get();
}

ID3D12Resource* D3DRenderResources::GetD3D12S2SResource(uint32_t id, uint32_t width, uint32_t height) {
    S2STextures& textures = FindS2STextures(id, width, height);
    if (!textures.d3d12)
        textures.d3d12 = CreateD3D12S2SResource(textures.width, textures.height);
    return textures.d3d12.get();
}

ComPtr<ID3D11Texture2D> D3DRenderResources::CreateD3D11S2SResource(uint32_t width, uint32_t height) const {
    ID3D11Device* const device = GetD3D11Device();
    if (!device)
        return nullptr;
    const D3D11_TEXTURE2D_DESC desc = {.Width = width,
                                       .Height = height,
                                       .MipLevels = 1,
                                       .ArraySize = 1,
                                       .Format = format_,
                                       .SampleDesc = {1, 0},
                                       .Usage = D3D11_USAGE_DEFAULT,
                                       .BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                                       .MiscFlags = D3D11_RESOURCE_MISC_SHARED | D3D11_RESOURCE_MISC_SHARED_NTHANDLE};
    ComPtr<ID3D11Texture2D> texture;
    ReportD3DError("CreateD3D11S2SResource", CreateCheckedTexture2D(*device, desc, &texture),
                   "ID3D11Device::CreateTexture2D(S2S)");
    return texture;
}

D3DRenderResources::QueueResource D3DRenderResources::CreateD3D12S2SResource(uint32_t width, uint32_t height) const {
    constexpr D3D12_RESOURCE_STATES kInitialState = D3D12_RESOURCE_STATE_COPY_DEST;
    const CopyEngine::D3D12CopyEngine* const engine = FindD3D12Engine("GetD3D12Device");
    if (!engine)
        return nullptr;
    const D3D12_HEAP_PROPERTIES heap = {.Type = D3D12_HEAP_TYPE_DEFAULT, .CreationNodeMask = 1, .VisibleNodeMask = 1};
    const D3D12_RESOURCE_DESC desc = {.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D,
                                      .Width = width,
                                      .Height = height,
                                      .DepthOrArraySize = 1,
                                      .MipLevels = 1,
                                      .Format = format_,
                                      .SampleDesc = {1, 0}};
    ComPtr<ID3D12Resource> created;
    if (Failed("CreateD3D12S2SResource",
               engine->GetD3D12Device()->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &desc, kInitialState,
                                                                 nullptr, IID_PPV_ARGS(&created)),
               "ID3D12Device::CreateCommittedResource"))
        return nullptr;
    created->SetName(L"S2STexture");
    QueueResource texture(created.Detach(), {engine->GetParams().queueManager});
    engine->GetQueueManager().SetResourceState(texture.get(), 0, CopyEngine::OnEveryQueue(kInitialState));
    return texture;
}

void D3DRenderResources::QueueResourceDeleter::operator()(ID3D12Resource* resource) const {
    queues->RemoveResource(resource);
    resource->Release();
}

}  // namespace tev::gfx

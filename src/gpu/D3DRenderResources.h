#pragma once

#include <map>
#include <memory>
#include <optional>

#include "gpu/D3D11Lvb.h"
#include "gpu/upload/D3D11UploadBufferPool.h"
#include "gpu/upload/D3D12UploadBufferPool.h"

namespace tev::gfx {

// Uploads that a surface has gathered. They keep their buffers, however long one waits, until they are performed.
class PendingUploads {
public:
    virtual bool PerformPendingOperations() = 0;

protected:
    ~PendingUploads() = default;
};

struct OssResource {
    std::shared_ptr<CopyEngine::D3D12CopyEngine> copyEngine;  // may be null
    std::shared_ptr<D3D11Lvb> lvb;
    PendingUploads* uploads = nullptr;

    // Executes the engine's and the frame buffer's work and waits for both.
    bool ExecuteAndWait() const;
};

// The kinds of work that draw into the surfaces. Those of the first three also draw on the queues of their own kind.
enum class LastWriter : uint32_t { SolidFill = 0, ScreenToScreen = 1, Upload = 2, Decode = 3, FrameEnd = 4 };

// What the surfaces of one renderer share: the upload buffers, and the textures that screen-to-screen (S2S) copies pass
// through. Used under the renderer lock. Any request may perform the surfaces' pending uploads.
class D3DRenderResources {
public:
    // By surface id. A surface may live on beside the one that took its id.
    using OssResources = std::multimap<uint32_t, OssResource>;

    D3DRenderResources(DXGI_FORMAT format, bool optimizeGpuMemoryUse, uint32_t maxPoolBytes)
        : format_(format), optimizeGpuMemoryUse_(optimizeGpuMemoryUse), maxPoolBytes_(maxPoolBytes) {}
    // With shared pools that already serve others. Either may be null, and is then made on first use. The Direct3D 11
    // pool must listen to the tracker of the surfaces' frame buffers: that alone hands back a buffer that the GPU was
    // given, whether its work succeeded or not. One that listens to another gives no buffers.
    D3DRenderResources(DXGI_FORMAT format, bool optimizeGpuMemoryUse, uint32_t maxPoolBytes,
                       std::shared_ptr<D3D11UploadBufferPool> sharedD3D11Pool,
                       std::shared_ptr<D3D12UploadBufferPool> sharedD3D12Pool)
        : D3DRenderResources(format, optimizeGpuMemoryUse, maxPoolBytes) {
        sharedD3D11Pool_ = std::move(sharedD3D11Pool);
        sharedD3D12Pool_ = std::move(sharedD3D12Pool);
    }
    D3DRenderResources(const D3DRenderResources&) = delete;
    D3DRenderResources& operator=(const D3DRenderResources&) = delete;

    OssResources::iterator AddOssResource(uint32_t id, OssResource resource);
    void RemoveOssResource(OssResources::iterator entry);
    bool WaitAllOssResources();

    // `current` holds every surface, and `smallestBuffer` is what no buffer of the embedded pools goes below.
    void SetSize(SIZE current, SIZE smallestBuffer);

    // What the first surface works with. Each logs why it gives none.
    std::shared_ptr<CopyEngine::D3D12CopyEngine> GetCopyEngine() const;
    ID3D11Device* GetD3D11Device() const;  // its frame buffer's
    ID3D12Device* GetD3D12Device() const;  // its engine's, while that runs on Direct3D 12

    // The embedded pools keep a few large buffers; the shared ones keep many, of the sizes that were asked for.
    UploadLease<D3D11UploadBuffer> GetD3D11UploadBuffer(uint32_t width, uint32_t height);
    UploadLease<D3D11UploadBuffer> GetSharedD3D11UploadBuffer(uint32_t width, uint32_t height);
    UploadLease<D3D12UploadBuffer> GetD3D12UploadBuffer(D3D12_COMMAND_LIST_TYPE type, uint32_t width, uint32_t height);
    UploadLease<D3D12UploadBuffer> GetSharedD3D12UploadBuffer(D3D12_COMMAND_LIST_TYPE type, uint32_t width,
                                                              uint32_t height);
    // Empties the embedded Direct3D 11 pool.
    bool ReleaseUploadBuffers();

    // At least that large, and good until the next request. Null on failure.
    ID3D11Texture2D* GetD3D11S2SResource(uint32_t id, uint32_t width, uint32_t height);
    ID3D12Resource* GetD3D12S2SResource(uint32_t id, uint32_t width, uint32_t height);

    // Work of that kind has been drawn, or tried, on whichever API: the queue of another kind is no longer in order.
    void SetLastWriter(LastWriter writer) {
        if (queueInOrder_ != writer)
            queueInOrder_.reset();
    }
    // The queue of that kind has waited for all the others.
    void SetQueueInOrder(LastWriter writer) { queueInOrder_ = writer; }
    bool IsQueueInOrder(LastWriter writer) const { return queueInOrder_ == writer; }

private:
    // Leaves the queues' books when it goes.
    struct QueueResourceDeleter {
        std::shared_ptr<CopyEngine::Direct3D12QueueManager> queues;
        void operator()(ID3D12Resource* resource) const;
    };
    using QueueResource = std::unique_ptr<ID3D12Resource, QueueResourceDeleter>;

    struct S2STextures {
        uint32_t width = 0;
        uint32_t height = 0;
        ComPtr<ID3D11Texture2D> d3d11;
        QueueResource d3d12;
    };

    // Each logs why it gives null.
    const OssResource* GetFirstSurface(const char* function) const;
    D3D11Lvb* GetFirstLvb(const char* function) const;
    // What the Direct3D 12 pools and S2S textures are made with: the first engine that runs on Direct3D 12, of
    // whichever surface.
    const CopyEngine::D3D12CopyEngine* FindD3D12Engine(const char* function) const;

    // Whether the frame buffers' tracker would hand the pool's buffers back. Logs when not.
    bool HearsFromFrameBuffers(const D3D11UploadBufferPool& pool) const;
    void PerformPendingUploads();
    void ExecuteAndWaitAllOperationQueue();
    void DropSizedResources();

    // False when the embedded pool is too small, and cannot go because the GPU has not finished with it.
    template <class Pool>
    bool FitEmbeddedPool(std::shared_ptr<Pool>& pool, uint32_t& width, uint32_t& height);
    // Makes the pool when there is none. False, with the failure logged, when it cannot be made.
    template <class Pool, class... Args>
    static bool MakePool(std::shared_ptr<Pool>& pool, FormatFor<const char*, const char*> failure, Args&&... args);
    UploadLease<D3D11UploadBuffer> TakeBuffer(std::shared_ptr<D3D11UploadBufferPool>& pool, uint32_t maxCount,
                                              uint32_t width, uint32_t height);
    UploadLease<D3D12UploadBuffer> TakeBuffer(std::shared_ptr<D3D12UploadBufferPool>& pool, uint32_t maxCount,
                                              D3D12_COMMAND_LIST_TYPE type, uint32_t width, uint32_t height);

    S2STextures& FindS2STextures(uint32_t id, uint32_t width, uint32_t height);
    ComPtr<ID3D11Texture2D> CreateD3D11S2SResource(uint32_t width, uint32_t height) const;
    QueueResource CreateD3D12S2SResource(uint32_t width, uint32_t height) const;

    const DXGI_FORMAT format_;
    const bool optimizeGpuMemoryUse_;  // all surfaces share one S2S texture
    const uint32_t maxPoolBytes_;
    SIZE currentSize_ = {};
    SIZE smallestBuffer_ = {};
    // The kind whose queue has waited for all the others, with nothing of another kind drawn since: its next operation
    // need not wait. Not merely the kind that drew last, whose work may have failed or run on Direct3D 11.
    std::optional<LastWriter> queueInOrder_;
    OssResources surfaces_;
    std::map<uint32_t, S2STextures> s2sTextures_;
    std::shared_ptr<D3D11UploadBufferPool> embeddedD3D11Pool_;
    std::shared_ptr<D3D12UploadBufferPool> embeddedD3D12Pool_;
    std::shared_ptr<D3D11UploadBufferPool> sharedD3D11Pool_;
    std::shared_ptr<D3D12UploadBufferPool> sharedD3D12Pool_;
};

}  // namespace tev::gfx

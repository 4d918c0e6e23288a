#pragma once

#include <d3d11_4.h>
#include <d3d12.h>

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "gpu/copyengine/CopyRegion.h"
#include "gpu/copyengine/Direct3D12QueueManager.h"

namespace CopyEngine {

// What an engine passes on to a sibling, which then works on the same queues.
struct D3D12CopyEngineParams {
    CopyEngineBehaviour flags = CopyEngineBehaviour::None;
    D3DCommandSettings settings;
    ComPtr<IDXGIAdapter1> adapter;
    ComPtr<ID3D12Device> device;
    std::shared_ptr<Direct3D12QueueManager> queueManager;
    std::shared_ptr<Direct3D11ContextFence> contextFence;
    ComPtr<ID3D12Resource> destination;  // clear it for a sibling that has a destination of its own
    Direct3D12SharedObjects states;
};

struct MappedDestination {
    void* data = nullptr;
    uint32_t rowPitch = 0;
};

struct CopyOptions {
    std::optional<D3D12_COMMAND_LIST_TYPE> queueType = std::nullopt;  // by default the engine's own
    CommandExecuteOption execute = CommandExecuteOption::Execute;
    bool transition = true;  // brings the textures, which must be registered, into the copy states
    // The layout of an upload buffer; by default the destination's, with rows aligned to 256 bytes.
    const D3D12_PLACED_SUBRESOURCE_FOOTPRINT* footprint = nullptr;
    MappedDestination* mapped = nullptr;  // asks for Map after the copy
};

// The members of an engine, as it is made. Apart from it so that a move takes each of them, however many there are.
struct D3D12CopyEngineMembers {
    D3D12CopyEngineParams shared_;
    std::string name_;
    ComPtr<ID3D11Device5> d3d11Device_;
    ComPtr<ID3D11DeviceContext> context_;
    ComPtr<ID3D11Texture2D> d3d11Destination_;
    D3D11_TEXTURE2D_DESC destinationDesc_ = {};
    bool initialised_ = false;
    bool usingD3D12_ = false;
    bool ownDestination_ = false;  // the Direct3D 12 destination is not the Direct3D 11 one opened
    bool registered_ = false;
    bool mapped_ = false;
};

// Moves pixels between textures: on Direct3D 12 queues ("Kobu mode") when it may and can, and otherwise on the
// Direct3D 11 immediate context ("fallback mode"). Used under the renderer lock.
class D3D12CopyEngine : private D3D12CopyEngineMembers {
public:
    using CopyRegion = tev::gfx::CopyRegion;

    D3D12CopyEngine() = default;
    explicit D3D12CopyEngine(D3D12CopyEngineParams params);
    D3D12CopyEngine(const D3D12CopyEngine&) = delete;
    D3D12CopyEngine& operator=(const D3D12CopyEngine&) = delete;
    // Takes over everything of the other, which is left as made, after dropping its own.
    D3D12CopyEngine& operator=(D3D12CopyEngine&& other) noexcept;
    ~D3D12CopyEngine() { Reset(true); }

    // Only the first Init that is given its objects does anything. This one is also true in fallback mode.
    bool Init(const std::string& name, ID3D11Device* device, ID3D11Texture2D* destination, CopyEngineBehaviour flags,
              const D3DCommandSettings* settings = nullptr);
    // For an engine with no destination and no fallback. The Direct3D 11 device may be null.
    bool Init(const std::string& name, ID3D12Device* device, ID3D11Device* d3d11Device, CopyEngineBehaviour flags,
              const D3DCommandSettings* settings = nullptr);
    // Names the Direct3D 12 destination and registers it in the default states, until Reset.
    void RegisterDestination(const std::string& debugName);
    // Drops what belongs to Direct3D 12; a full one drops everything.
    void Reset(bool full);

    bool IsInitialised() const { return initialised_; }
    bool IsUsingD3D12() const { return usingD3D12_; }
    CopyEngineBehaviour GetFlags() const { return shared_.flags; }
    ID3D12Device* GetD3D12Device() const { return shared_.device.Get(); }
    ID3D12Resource* GetD3D12Destination() const { return shared_.destination.Get(); }
    ID3D11DeviceContext* GetImmediateContext() const { return context_.Get(); }
    const std::shared_ptr<Direct3D11ContextFence>& GetContextFence() const { return shared_.contextFence; }
    D3D12CopyEngineParams GetParams() const;
    // Without Direct3D 12 these give a manager and a queue on which everything fails.
    Direct3D12QueueManager& GetQueueManager() const;
    Direct3D12Queue& GetCommandQueue(D3D12_COMMAND_LIST_TYPE type) const {
        return GetQueueManager().GetCommandQueue(type);
    }
    // The copy queue before the compute queue before the direct queue.
    D3D12_COMMAND_LIST_TYPE GetQueueType() const;
    // `preferred` when there is such a queue.
    D3D12_COMMAND_LIST_TYPE GetQueueType(D3D12_COMMAND_LIST_TYPE preferred) const {
        return HasQueue(shared_.flags, preferred) ? preferred : GetQueueType();
    }

    // Records copies from a texture or an upload buffer, each cut to what both ends hold. The caller orders them
    // against other queues and Direct3D 11. No rectangles mean the whole destination if the flags say so.
    HRESULT CopyTextureRects(ID3D12Resource* destination, ID3D12Resource* source, std::span<const CopyRegion> regions,
                             const CopyOptions& options);
    HRESULT CopyTextureRects(ID3D12Resource* destination, ID3D12Resource* source, std::span<const RECT> rects, POINT at,
                             const CopyOptions& options);
    // A complete copy into the engine's destination, from a texture or from another engine's destination, that leaves
    // nothing pending. The first three arguments and the flags serve an Init that has not yet happened. A copy that
    // fails on Direct3D 12 is made on Direct3D 11, and still gives its failure.
    HRESULT CopyTextureRects(const std::string& name, ID3D11Device* device, ID3D11Texture2D* destination,
                             ID3D11Texture2D* source, D3D12CopyEngine* sourceEngine, std::span<const RECT> rects,
                             POINT at, CopyEngineBehaviour flags, MappedDestination* mapped = nullptr);
    // The same, with each rectangle at its own position.
    HRESULT CopyTextureRects(const std::string& name, ID3D11Device* device, ID3D11Texture2D* destination,
                             ID3D11Texture2D* source, D3D12CopyEngine* sourceEngine, std::span<const RECT> rects,
                             CopyEngineBehaviour flags, MappedDestination* mapped = nullptr) {
        return CopyTextureRects(name, device, destination, source, sourceEngine, rects, tev::gfx::kSamePosition, flags,
                                mapped);
    }

    // For reading. While it is mapped, a further call leaves `mapped` alone.
    HRESULT Map(MappedDestination& mapped);
    void Unmap();

    HRESULT ExecuteAllOperationQueue() const { return GetQueueManager().ExecuteAll(CommandExecuteOption::Execute); }
    HRESULT ExecuteAndWaitAllOperationQueue() const {
        return GetQueueManager().ExecuteAll(CommandExecuteOption::ExecuteAndWait);
    }

    // Waits on the GPU. The first named waits for the second, as far as that has been given work: what a deferred
    // context holds must be executed first.
    HRESULT WaitD3D11ImmediateContextOnD3D12CommandQueues() const;
    HRESULT WaitD3D12CommandQueueOnD3D11ImmediateContext() const;
    // That queue waits for the others.
    HRESULT WaitCommandQueueExcept(D3D12_COMMAND_LIST_TYPE type) const {
        return GetQueueManager().WaitCommandQueueExcept(type);
    }
    // The others wait for that queue.
    HRESULT WaitCommandQueueOn(D3D12_COMMAND_LIST_TYPE type) const {
        return GetQueueManager().WaitCommandQueueOn(type);
    }

private:
    bool HasFlag(CopyEngineBehaviour flag) const { return HasAll(shared_.flags, flag); }
    void Configure(const std::string& name, CopyEngineBehaviour flags, const D3DCommandSettings* settings);
    bool InitD3D11(ID3D11Device& device);
    bool InitD3D12();
    HRESULT FindAdapter();
    bool ShouldUseFallback() const;
    bool CreateD3D12DeviceAndCommandList();
    HRESULT CreateD3D12DestinationTexture();
    HRESULT CreateOwnDestination();
    void AnnounceMode() const;

    ComPtr<ID3D12Resource> OpenInD3D12(ID3D11Texture2D* texture) const;
    ComPtr<ID3D12Resource> GetD3D12ResourceSource(ID3D11Texture2D* source, const D3D12CopyEngine* sourceEngine) const;
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT DestinationFootprint() const;
    bool ResolveEmptyList(std::span<const CopyRegion>& regions, CopyRegion& whole) const;
    HRESULT CopyTextureRectsImpl(ID3D12Resource& destination, ID3D12Resource& source,
                                 std::span<const CopyRegion> regions, const CopyOptions& options);
    HRESULT CopyOnD3D11(ID3D11Texture2D* source, std::span<const CopyRegion> regions);
};

// Whether there is an engine, and it works on Direct3D 12.
inline bool IsUsingD3D12(const std::shared_ptr<D3D12CopyEngine>& engine) {
    return engine && engine->IsUsingD3D12();
}

}  // namespace CopyEngine

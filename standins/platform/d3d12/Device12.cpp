#include "standins/platform/d3d12/Device12.h"

#include <dxgi.h>

#include <algorithm>
#include <cstring>

#include "standins/platform/d3d12/DescriptorHeap12.h"
#include "standins/platform/d3d12/Fence12.h"
#include "standins/platform/d3d12/Queue12.h"
#include "standins/platform/d3d12/Resource12.h"

namespace standins {
namespace {

// 2 GiB, or 2,147,483,648 bytes. A buffer of just this size still passes, and one byte more fails
// with E_OUTOFMEMORY.
constexpr uint64_t kMaxBufferBytes = uint64_t{1} << 31;

// Queue12 relies on this check: it takes a type that is neither direct nor compute for a copy
// queue.
bool IsQueueType(D3D12_COMMAND_LIST_TYPE type) {
    return type == D3D12_COMMAND_LIST_TYPE_DIRECT || type == D3D12_COMMAND_LIST_TYPE_COMPUTE ||
           type == D3D12_COMMAND_LIST_TYPE_COPY;
}

// One 2D image without mips, array slices or multisampling. The footprint arithmetic counts on
// this, as it deals with a single subresource. A MipLevels of 0, which asks Direct3D for a full
// chain, does not pass.
bool IsCoveredTexture(const D3D12_RESOURCE_DESC& desc) {
    return desc.Dimension == D3D12_RESOURCE_DIMENSION_TEXTURE2D && desc.DepthOrArraySize == 1 && desc.MipLevels == 1 &&
           desc.SampleDesc.Count == 1 && IsCoveredFormat(desc.Format);
}

HRESULT CheckBuffer(const D3D12_RESOURCE_DESC& desc, D3D12_HEAP_TYPE heap, D3D12_RESOURCE_STATES state) {
    if (desc.Height != 1 || desc.DepthOrArraySize != 1 || desc.MipLevels != 1 || desc.SampleDesc.Count != 1 ||
        desc.Format != DXGI_FORMAT_UNKNOWN || desc.Layout != D3D12_TEXTURE_LAYOUT_ROW_MAJOR)
        return Misuse("the description is not that of a buffer");
    // Direct3D fixes the state of upload and readback buffers for life, which is also why Decay
    // leaves them alone. For other heaps the state is not checked here.
    if ((heap == D3D12_HEAP_TYPE_UPLOAD && state != D3D12_RESOURCE_STATE_GENERIC_READ) ||
        (heap == D3D12_HEAP_TYPE_READBACK && state != D3D12_RESOURCE_STATE_COPY_DEST))
        return Misuse("the state does not suit the heap");
    if (desc.Width == 0)
        return E_INVALIDARG;
    return desc.Width <= kMaxBufferBytes ? S_OK : E_OUTOFMEMORY;
}

HRESULT CheckTexture(const D3D12_RESOURCE_DESC& desc, D3D12_HEAP_TYPE heap) {
    if (!IsCoveredTexture(desc))
        return Uncovered("this kind of texture");
    if (heap != D3D12_HEAP_TYPE_DEFAULT)
        return Misuse("a texture needs a default heap");
    // A bad size gives a plain error code and does not go through Misuse, just like the width of a
    // buffer.
    return IsTextureSize(desc.Width, desc.Height) ? S_OK : E_INVALIDARG;
}

class Device12 : public Object12 {
public:
    // A device has no parent, so the base class gets null. The table below must therefore not
    // serve GetDevice, which would dereference it.
    explicit Device12(LUID adapter) : Object12(Methods(), nullptr), adapter_(adapter) {}

private:
    static const MethodTable& Methods() {
        static const MethodTable table("ID3D12Device", {__uuidof(ID3D12Object), __uuidof(ID3D12Device)},
                                       {
                                           SERVE(Object12, ID3D12Object, SetName),
                                           SERVE(Device12, ID3D12Device, CheckFeatureSupport),
                                           SERVE(Device12, ID3D12Device, CreateCommandAllocator),
                                           SERVE(Device12, ID3D12Device, CreateCommandList),
                                           SERVE(Device12, ID3D12Device, CreateCommandQueue),
                                           SERVE(Device12, ID3D12Device, CreateCommittedResource),
                                           SERVE(Device12, ID3D12Device, CreateDescriptorHeap),
                                           SERVE(Device12, ID3D12Device, CreateFence),
                                           SERVE(Device12, ID3D12Device, CreateRenderTargetView),
                                           SERVE(Device12, ID3D12Device, CreateSharedHandle),
                                           SERVE(Device12, ID3D12Device, GetAdapterLuid),
                                           SERVE(Device12, ID3D12Device, GetCopyableFootprints),
                                           SERVE(Device12, ID3D12Device, GetDescriptorHandleIncrementSize),
                                           SERVE(Device12, ID3D12Device, GetDeviceRemovedReason),
                                           SERVE(Device12, ID3D12Device, OpenSharedHandle),
                                       });
        return table;
    }

    LUID* GetAdapterLuid(LUID* luid) { return &(*luid = adapter_); }
    // Must stay the size of one element of the heap's vector: programs add multiples of it to the
    // heap's start, and Find matches exact addresses. With 16-byte descriptors, the third handle
    // is the start plus 32.
    UINT GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE) { return sizeof(DescriptorHeap12::Descriptor); }

    // On a removed device the call does not get this far.
    HRESULT GetDeviceRemovedReason() { return S_OK; }

    HRESULT CheckFeatureSupport(D3D12_FEATURE feature, void* data, UINT size) {
        if (feature != D3D12_FEATURE_SHADER_MODEL)
            return Uncovered("this feature");
        if (!data || size != sizeof(uint32_t))
            return Misuse("the feature's record has the wrong size");
        // The record works in both directions: it comes in with the highest model the program
        // knows and goes out with the lower of that and the option. Asked for 0x66 when the option
        // is 0x60, it returns 0x60.
        uint32_t model = 0;
        // Copied as bytes, since data is untyped and may not be aligned for a uint32_t.
        std::memcpy(&model, data, size);
        model = std::min(model, TheState().options.shaderModel);
        std::memcpy(data, &model, size);
        return S_OK;
    }

    HRESULT CreateCommandQueue(const D3D12_COMMAND_QUEUE_DESC* desc, REFIID id, void** queue) {
        if (!desc || !IsQueueType(desc->Type))
            return Misuse("there is no such type of queue");
        return Make<Queue12>(this, *desc)->QueryInterface(id, queue);
    }

    HRESULT CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE type, REFIID id, void** allocator) {
        if (!IsQueueType(type))
            return Uncovered("this type of list");
        return Make<CommandAllocator12>(this, type)->QueryInterface(id, allocator);
    }

    HRESULT CreateCommandList(UINT, D3D12_COMMAND_LIST_TYPE type, ID3D12CommandAllocator* allocator,
                              ID3D12PipelineState* pipelineState, REFIID id, void** list) {
        const auto made = Make<CommandList12>(this, type);
        // Reset comes before QueryInterface, so a list whose allocator is refused does not reach
        // the caller.
        const HRESULT result = made->Reset(allocator, pipelineState);
        return FAILED(result) ? result : made->QueryInterface(id, list);
    }

    HRESULT CreateFence(UINT64 initialValue, D3D12_FENCE_FLAGS flags, REFIID id, void** fence) {
        const bool shared = flags & D3D12_FENCE_FLAG_SHARED;
        return Make<Fence12>(this, std::make_shared<Fence>(initialValue, shared))->QueryInterface(id, fence);
    }

    HRESULT CreateCommittedResource(const D3D12_HEAP_PROPERTIES* heap, D3D12_HEAP_FLAGS heapFlags,
                                    const D3D12_RESOURCE_DESC* desc, D3D12_RESOURCE_STATES state,
                                    const D3D12_CLEAR_VALUE*, REFIID id, void** resource) {
        if (!heap || !desc)
            return Misuse("the heap or the description is missing");
        // Checked before a Storage12 is made from the description, so an oversized request fails
        // without one. The state is judged for buffers only, and the clear value has no effect.
        const HRESULT result = desc->Dimension == D3D12_RESOURCE_DIMENSION_BUFFER
                                   ? CheckBuffer(*desc, heap->Type, state)
                                   : CheckTexture(*desc, heap->Type);
        if (FAILED(result))
            return result;
        return Make<Resource12>(this, std::make_shared<Storage12>(*desc), heap->Type, heapFlags, state)
            ->QueryInterface(id, resource);
    }

    void GetCopyableFootprints(const D3D12_RESOURCE_DESC* desc, UINT first, UINT count, UINT64 offset,
                               D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layout, UINT* rows, UINT64* rowBytes,
                               UINT64* bytes) {
        // For a refused description, the outputs stay as the caller left them.
        if (!desc || !IsCoveredTexture(*desc) || first != 0 || count != 1) {
            Uncovered("the footprint of this kind of texture");
            return;
        }
        constexpr uint64_t kAlignment = D3D12_TEXTURE_DATA_PITCH_ALIGNMENT;
        const uint64_t row = desc->Width * sizeof(uint32_t);
        // Rounds the row up to the alignment, which Direct3D sets at 256 bytes. A width of 100 has
        // rows of 400 bytes and a pitch of 512; a width of 64 fills 256 bytes exactly and gets no
        // padding.
        const uint64_t pitch = (row + kAlignment - 1) / kAlignment * kAlignment;
        if (layout)
            *layout = {offset,
                       {desc->Format, static_cast<UINT>(desc->Width), desc->Height, 1, static_cast<UINT>(pitch)}};
        if (rows)
            *rows = desc->Height;
        if (rowBytes)
            *rowBytes = row;
        // The last row counts without its padding: a pitch of 512, rows of 400 bytes and a height
        // of 10 give 512 * 9 + 400 = 5008. A texture whose size would be refused at creation gets
        // UINT64_MAX, although the other outputs are filled in.
        if (bytes)
            *bytes =
                FAILED(CheckTexture(*desc, D3D12_HEAP_TYPE_DEFAULT)) ? UINT64_MAX : pitch * (desc->Height - 1) + row;
    }

    HRESULT CreateDescriptorHeap(const D3D12_DESCRIPTOR_HEAP_DESC* desc, REFIID id, void** heap) {
        if (!desc || desc->Type != D3D12_DESCRIPTOR_HEAP_TYPE_RTV)
            return Uncovered("this kind of heap");
        return Make<DescriptorHeap12>(this, desc->NumDescriptors)->QueryInterface(id, heap);
    }

    void CreateRenderTargetView(ID3D12Resource* resource, const D3D12_RENDER_TARGET_VIEW_DESC*,
                                D3D12_CPU_DESCRIPTOR_HANDLE handle) {
        const auto target = Resource12::UsageOf(resource);
        DescriptorHeap12::Descriptor* descriptor = DescriptorHeap12::Find(handle);
        if (descriptor && target && (target->storage->Desc().Flags & D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET))
            *descriptor = target;
        else
            Misuse("it takes a handle in a living heap, and a texture that may be a render target");
    }

    HRESULT CreateSharedHandle(ID3D12DeviceChild* object, const SECURITY_ATTRIBUTES*, DWORD, const WCHAR*,
                               HANDLE* handle) {
        // From gives null for an object of another kind, so the kinds are tried in turn. A
        // resource still refuses if its heap flags do not allow sharing.
        if (auto* fence = From<Fence12>(object))
            return fence->Shared().CreateSharedHandle(handle);
        auto* resource = From<Resource12>(object);
        return resource ? resource->CreateSharedHandle(handle) : Misuse("only fences and resources can be shared");
    }

    HRESULT OpenSharedHandle(HANDLE handle, REFIID id, void** object) {
        // The handle does not tell what it stands for, so casts find it out: a fence, a Texture11
        // that gets a new Storage12 around it, or a Storage12 that is used as it is. If nothing is
        // found, the casts give null as well and the call ends in Misuse.
        const std::shared_ptr<Shareable> shared = FindShared(handle);
        if (const auto fence = std::dynamic_pointer_cast<Fence>(shared))
            return Make<Fence12>(this, fence)->QueryInterface(id, object);
        const auto texture = std::dynamic_pointer_cast<Texture11>(shared);
        const auto storage =
            texture ? std::make_shared<Storage12>(texture) : std::dynamic_pointer_cast<Storage12>(shared);
        if (!storage)
            return Misuse("the handle is not that of a living fence or texture");
        if (!IsCoveredTexture(storage->Desc()))
            return Uncovered("this kind of texture");
        // The resource gets its own ResourceUsage and starts in COMMON, so a state reached through
        // the resource that was shared is not carried over. The heap flag allows it to be shared
        // again.
        return Make<Resource12>(this, storage, D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_SHARED,
                                D3D12_RESOURCE_STATE_COMMON)
            ->QueryInterface(id, object);
    }

    LUID adapter_;
};

// Without an adapter, the first one that DXGI lists is taken, as Direct3D 12 itself does. If none
// can be had, desc stays zeroed and so does the LUID.
LUID LuidOf(IUnknown* adapter) {
    ComPtr<IDXGIFactory1> factory;
    ComPtr<IDXGIAdapter> chosen;
    if (adapter)
        adapter->QueryInterface(IID_PPV_ARGS(&chosen));
    else if (SUCCEEDED(CreateDXGIFactory1(IID_PPV_ARGS(&factory))))
        factory->EnumAdapters(0, &chosen);
    DXGI_ADAPTER_DESC desc{};
    if (chosen)
        chosen->GetDesc(&desc);
    return desc.AdapterLuid;
}

}  // namespace

HRESULT CreateDevice12(PFN_D3D12_CREATE_DEVICE create, IUnknown* adapter, D3D_FEATURE_LEVEL minimumLevel, REFIID id,
                       void** device) {
    const PlatformOptions& options = TheState().options;
    // Comes first, so with this option neither the level nor a null device is judged here.
    if (options.direct3D12 == Direct3D12::Wine)
        return create(adapter, minimumLevel, id, device);
    // A level equal to the option passes; asking for 12_1 when the option is 12_0 fails.
    if (options.direct3D12 == Direct3D12::Missing || minimumLevel > options.featureLevel)
        return DXGI_ERROR_UNSUPPORTED;
    // A null device asks only whether creation would work. S_FALSE says that it would, and nothing
    // is made.
    return device ? Make<Device12>(LuidOf(adapter))->QueryInterface(id, device) : S_FALSE;
}

}  // namespace standins

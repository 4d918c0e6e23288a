// The engine's copies, and the reading of its destination.
#include <algorithm>
#include <vector>

#include "core/Rect.h"
#include "gpu/copyengine/D3D12CopyEngine.h"
#include "gpu/copyengine/Diagnostics.h"

namespace CopyEngine {
namespace {

using tev::gfx::CopyRects;
using tev::gfx::CopyRegion;
using tev::gfx::kSamePosition;
using tev::gfx::RectFromSize;

constexpr uint32_t kBytesPerPixel = 4;

std::vector<CopyRegion> ToRegions(std::span<const RECT> rects, POINT at) {
    std::vector<CopyRegion> regions;
    regions.reserve(rects.size());
    for (const RECT& rect : rects)
        regions.push_back({rect, at});
    return regions;
}

// Nothing when no pixel lies inside both ends.
std::optional<CopyRects> Clip(const CopyRegion& region, const RECT& sourceBounds, const RECT& destinationBounds) {
    const RECT& from = region.source;
    const POINT at = region.destination;
    const bool same = at.x == kSamePosition.x && at.y == kSamePosition.y;
    const int64_t dx = same ? 0 : int64_t{at.x} - from.left;
    const int64_t dy = same ? 0 : int64_t{at.y} - from.top;
    const RECT source = tev::gfx::Intersection(tev::gfx::Intersection(from, sourceBounds),
                                               tev::gfx::Moved(destinationBounds, -dx, -dy));
    if (tev::gfx::IsEmpty(source))
        return std::nullopt;
    return CopyRects{source, tev::gfx::Moved(source, dx, dy)};
}

template <class Box>
Box ToBox(const RECT& rect) {
    return {static_cast<UINT>(rect.left),  static_cast<UINT>(rect.top),    0,
            static_cast<UINT>(rect.right), static_cast<UINT>(rect.bottom), 1};
}

// The rows of a layout that lie inside a buffer of `size` bytes; none for a layout that Direct3D 12 refuses, which
// would void the whole command list at its close.
uint32_t RowsWithin(uint64_t size, const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& layout) {
    const D3D12_SUBRESOURCE_FOOTPRINT& footprint = layout.Footprint;
    const uint64_t rowBytes = uint64_t{footprint.Width} * kBytesPerPixel;
    const bool aligned = layout.Offset % D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT == 0 && footprint.RowPitch > 0 &&
                         footprint.RowPitch % D3D12_TEXTURE_DATA_PITCH_ALIGNMENT == 0;
    if (!aligned || footprint.Depth != 1 || rowBytes > footprint.RowPitch || layout.Offset > size ||
        size - layout.Offset < rowBytes)
        return 0;
    return static_cast<uint32_t>(
        std::min<uint64_t>(footprint.Height, (size - layout.Offset - rowBytes) / footprint.RowPitch + 1));
}

// One end of a Direct3D 12 copy: a texture, or a buffer that holds a picture in the given layout, as far as the
// buffer reaches.
struct CopyEnd {
    CopyEnd(ID3D12Resource& resource, const D3D12_PLACED_SUBRESOURCE_FOOTPRINT& layout) {
        const D3D12_RESOURCE_DESC desc = resource.GetDesc();
        location.pResource = &resource;
        if (desc.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER) {
            location.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
            location.PlacedFootprint = layout;
            location.PlacedFootprint.Footprint.Height = RowsWithin(desc.Width, layout);
            bounds = RectFromSize(layout.Footprint.Width, location.PlacedFootprint.Footprint.Height);
        } else {
            location.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
            bounds = RectFromSize(static_cast<int64_t>(desc.Width), desc.Height);
        }
    }

    // Upload and readback buffers stay in the state they were made in.
    HRESULT Transition(Direct3D12Queue& queue, D3D12_RESOURCE_STATES state) const {
        if (location.Type == D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT)
            return S_OK;
        return queue.TransitionState({{location.pResource, state}}, CommandExecuteOption::Record);
    }

    // False for a buffer whose layout holds no row.
    bool IsUsable() const {
        return location.Type != D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT || location.PlacedFootprint.Footprint.Height;
    }

    D3D12_TEXTURE_COPY_LOCATION location = {};
    RECT bounds = {};
};

}  // namespace

D3D12_PLACED_SUBRESOURCE_FOOTPRINT D3D12CopyEngine::DestinationFootprint() const {
    constexpr uint32_t kAlignment = D3D12_TEXTURE_DATA_PITCH_ALIGNMENT;
    const uint32_t pitch = (destinationDesc_.Width * kBytesPerPixel + kAlignment - 1) / kAlignment * kAlignment;
    return {0, {destinationDesc_.Format, destinationDesc_.Width, destinationDesc_.Height, 1, pitch}};
}

// Points an empty list at `whole`, or refuses it.
bool D3D12CopyEngine::ResolveEmptyList(std::span<const CopyRegion>& regions, CopyRegion& whole) const {
    if (regions.empty() && HasFlag(CopyEngineBehaviour::WholeTextureOnEmptyRects)) {
        whole = {RectFromSize(destinationDesc_.Width, destinationDesc_.Height), kSamePosition};
        regions = {&whole, 1};
    }
    return !regions.empty();
}

HRESULT D3D12CopyEngine::CopyTextureRects(ID3D12Resource* destination, ID3D12Resource* source,
                                          std::span<const RECT> rects, POINT at, const CopyOptions& options) {
    return CopyTextureRects(destination, source, ToRegions(rects, at), options);
}

HRESULT D3D12CopyEngine::CopyTextureRects(ID3D12Resource* destination, ID3D12Resource* source,
                                          std::span<const CopyRegion> regions, const CopyOptions& options) {
    constexpr char kName[] = "CopyTextureRects";
    if (!destination || !source)
        return Traced(kName, name_, E_INVALIDARG);
    if (!initialised_)
        return Traced(kName, name_, E_FAIL);
    CopyRegion whole;
    if (!ResolveEmptyList(regions, whole))
        return Traced(kName, name_, E_INVALIDARG);
    if (options.mapped)
        Unmap();
    const HRESULT result = CopyTextureRectsImpl(*destination, *source, regions, options);
    return SUCCEEDED(result) && options.mapped ? Map(*options.mapped) : result;
}

HRESULT D3D12CopyEngine::CopyTextureRectsImpl(ID3D12Resource& destination, ID3D12Resource& source,
                                              std::span<const CopyRegion> regions, const CopyOptions& options) {
    constexpr char kName[] = "CopyTextureRectsImpl";
    Direct3D12Queue& queue = GetCommandQueue(options.queueType.value_or(GetQueueType()));
    if (!queue.IsReady())
        return Traced(kName, name_, E_FAIL);
    const CopyEnd to(destination, DestinationFootprint());
    const CopyEnd from(source, options.footprint ? *options.footprint : DestinationFootprint());
    if (!to.IsUsable() || !from.IsUsable())
        return Traced(kName, name_, E_INVALIDARG);

    if (options.transition) {
        HRESULT result = to.Transition(queue, D3D12_RESOURCE_STATE_COPY_DEST);
        if (SUCCEEDED(result))
            result = from.Transition(queue, D3D12_RESOURCE_STATE_COPY_SOURCE);
        if (FAILED(result))
            return Traced(kName, name_, result, "%s (%s) :: Direct3D12Queue::TransitionState failed with error 0x%x.");
    }
    for (const CopyRegion& region : regions) {
        const std::optional<CopyRects> copy = Clip(region, from.bounds, to.bounds);
        if (!copy)
            continue;
        const HRESULT result = queue.CopyTextureRegion(to.location, copy->destination.left, copy->destination.top,
                                                       from.location, ToBox<D3D12_BOX>(copy->source));
        if (FAILED(result))
            return Traced("CopyTextureRegion", name_, result);
    }
    return queue.Flush(options.execute);
}

HRESULT D3D12CopyEngine::CopyTextureRects(const std::string& name, ID3D11Device* device, ID3D11Texture2D* destination,
                                          ID3D11Texture2D* source, D3D12CopyEngine* sourceEngine,
                                          std::span<const RECT> rects, POINT at, CopyEngineBehaviour flags,
                                          MappedDestination* mapped) {
    constexpr char kName[] = "CopyTextureRects";
    if (!Init(name, device, destination, flags) || (usingD3D12_ && !shared_.destination))
        return Traced(kName, name, E_FAIL);
    if (!source && !sourceEngine)
        return Traced(kName, name_, E_INVALIDARG);
    const std::vector<CopyRegion> given = ToRegions(rects, at);
    std::span<const CopyRegion> regions = given;
    CopyRegion whole;
    if (!ResolveEmptyList(regions, whole))
        return Traced(kName, name_, E_INVALIDARG);
    if (mapped)
        Unmap();
    if (sourceEngine && sourceEngine->usingD3D12_) {
        if (const HRESULT result = sourceEngine->ExecuteAndWaitAllOperationQueue(); FAILED(result))
            return Traced(kName, name_, result);
    }

    HRESULT result = S_OK;
    ComPtr<ID3D12Resource> opened;
    if (usingD3D12_) {
        const bool drawn = !shared_.contextFence || shared_.contextFence->WaitExecutionCompletion();
        opened = drawn ? GetD3D12ResourceSource(source, sourceEngine) : nullptr;
    }
    if (opened) {
        result = CopyTextureRectsImpl(*GetD3D12Destination(), *opened.Get(), regions,
                                      {.execute = CommandExecuteOption::ExecuteAndWait, .transition = false});
    }
    if (!opened || FAILED(result)) {
        if (usingD3D12_ && !HasFlag(CopyEngineBehaviour::KeepD3D12OnFailure)) {
            TRACE_ERROR(kName, name_, result);
            Unmap();
            usingD3D12_ = ownDestination_ = false;
        }
        if (!source)
            source = sourceEngine->d3d11Destination_.Get();
        if (const HRESULT fallback = CopyOnD3D11(source, regions); FAILED(fallback))
            return Traced(kName, name_, fallback);
    }
    return mapped ? Map(*mapped) : result;
}

ComPtr<ID3D12Resource> D3D12CopyEngine::GetD3D12ResourceSource(ID3D11Texture2D* source,
                                                               const D3D12CopyEngine* sourceEngine) const {
    if (!sourceEngine || !sourceEngine->usingD3D12_)
        return OpenInD3D12(source || !sourceEngine ? source : sourceEngine->d3d11Destination_.Get());
    ID3D12Resource* const theirs = sourceEngine->GetD3D12Destination();
    if (!theirs)
        return OpenInD3D12(sourceEngine->d3d11Destination_.Get());
    if (sourceEngine->GetD3D12Device() == GetD3D12Device())
        return theirs;

    HANDLE handle = nullptr;
    ComPtr<ID3D12Resource> opened;
    HRESULT result = sourceEngine->GetD3D12Device()->CreateSharedHandle(theirs, nullptr, GENERIC_ALL, nullptr, &handle);
    if (SUCCEEDED(result)) {
        const tev::gfx::UniqueHandle owner(handle);
        result = shared_.device->OpenSharedHandle(handle, IID_PPV_ARGS(&opened));
    }
    Traced("GetD3D12ResourceSource", name_, result);
    return opened;
}

HRESULT D3D12CopyEngine::CopyOnD3D11(ID3D11Texture2D* source, std::span<const CopyRegion> regions) {
    if (!source || !context_ || !d3d11Destination_)
        return E_FAIL;
    D3D11_TEXTURE2D_DESC sourceDesc;
    source->GetDesc(&sourceDesc);
    const RECT sourceBounds = RectFromSize(sourceDesc.Width, sourceDesc.Height);
    const RECT destinationBounds = RectFromSize(destinationDesc_.Width, destinationDesc_.Height);
    for (const CopyRegion& region : regions) {
        if (const std::optional<CopyRects> copy = Clip(region, sourceBounds, destinationBounds)) {
            const auto box = ToBox<D3D11_BOX>(copy->source);
            context_->CopySubresourceRegion(d3d11Destination_.Get(), 0, copy->destination.left, copy->destination.top,
                                            0, source, 0, &box);
        }
    }
    return !shared_.contextFence || shared_.contextFence->WaitExecutionCompletion() ? S_OK : E_FAIL;
}

HRESULT D3D12CopyEngine::Map(MappedDestination& mapped) {
    constexpr char kName[] = "CopyEngine::D3D12CopyEngine::Map";
    if (mapped_)
        return S_OK;
    D3D11_MAPPED_SUBRESOURCE view = {};
    HRESULT result = E_FAIL;
    if (ownDestination_) {
        view.RowPitch =
            HasFlag(CopyEngineBehaviour::ReadbackDestination) ? DestinationFootprint().Footprint.RowPitch : 0;
        result = shared_.destination->Map(0, nullptr, &view.pData);
    } else if (context_ && d3d11Destination_) {
        result = context_->Map(d3d11Destination_.Get(), 0, D3D11_MAP_READ, 0, &view);
    }
    if (result == DXGI_ERROR_DEVICE_REMOVED || result == DXGI_ERROR_DEVICE_RESET) {
        TRACE_INFO(kName, name_, result);
        return result;
    }
    mapped_ = SUCCEEDED(result);
    if (mapped_)
        mapped = {view.pData, view.RowPitch};
    return Traced(kName, name_, result);
}

void D3D12CopyEngine::Unmap() {
    if (!std::exchange(mapped_, false))
        return;
    if (ownDestination_)
        shared_.destination->Unmap(0, nullptr);
    else
        context_->Unmap(d3d11Destination_.Get(), 0);
}

}  // namespace CopyEngine

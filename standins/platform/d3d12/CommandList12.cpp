/*
 * Records Direct3D 12 copies, barriers and clears into a vector that a queue fetches later, and
 * checks the arguments while recording. Reset ties the list to an allocator's Usage, Close ends
 * the recording, and SubmitTo hands out the vector. The Usage carries the recording flag, the
 * reset count and the last uses between list and allocator. A refused call clears valid_, after
 * which Close fails and SubmitTo returns null until the next Reset.
 */
#include "standins/platform/d3d12/CommandList12.h"

#include <span>
#include <utility>

#include "standins/platform/d3d12/DescriptorHeap12.h"
#include "standins/platform/d3d12/Resource12.h"

namespace standins {
namespace {

bool FitsBuffer(const Storage12::Layout& layout, uint64_t bufferBytes) {
    const D3D12_SUBRESOURCE_FOOTPRINT& footprint = layout.Footprint;
    const uint64_t rowBytes = footprint.Width * sizeof(uint32_t);
    // The last row needs its pixels but not its full pitch. A footprint of 100 by 10 pixels with a
    // pitch of 512 at offset 512 takes 512 * 9 + 400 = 5008 bytes, so the buffer must hold at
    // least 5520. Height is tested before 1 is taken from it, and the offset before it is taken
    // from the buffer's size, so neither subtraction can wrap.
    return layout.Offset % D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT == 0 &&
           footprint.RowPitch % D3D12_TEXTURE_DATA_PITCH_ALIGNMENT == 0 && rowBytes <= footprint.RowPitch &&
           footprint.Height > 0 && footprint.Depth == 1 && layout.Offset <= bufferBytes &&
           uint64_t{footprint.RowPitch} * (footprint.Height - 1) + rowBytes <= bufferBytes - layout.Offset;
}

// The whole of a copy location; empty when it does not suit its resource.
std::optional<Region12> RegionAt(const D3D12_TEXTURE_COPY_LOCATION* location) {
    const auto resource = location ? Resource12::UsageOf(location->pResource) : nullptr;
    if (!resource)
        return std::nullopt;
    const Storage12& storage = *resource->storage;
    const bool placed = location->Type == D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    // A buffer must come with a placed footprint and a texture with a subresource index, which can
    // only be 0. For a buffer, the description's Width is its size in bytes.
    if (placed != storage.IsBuffer() ||
        !(placed ? FitsBuffer(location->PlacedFootprint, storage.Desc().Width) : location->SubresourceIndex == 0))
        return std::nullopt;
    const Storage12::Layout layout = placed ? location->PlacedFootprint : storage.TextureLayout();
    return Region12{resource, layout, BoundsOf(layout)};
}

bool AreStatesAllowedOn(D3D12_COMMAND_LIST_TYPE type, UINT states) {
    const UINT copyStates = D3D12_RESOURCE_STATE_COPY_SOURCE | D3D12_RESOURCE_STATE_COPY_DEST;
    const UINT graphicsStates = D3D12_RESOURCE_STATE_RENDER_TARGET | D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
    // A direct list takes any state, a copy list nothing but the copy states, and other types
    // anything except the two graphics states. For a copy list, COPY_DEST | RENDER_TARGET leaves
    // the render target bit after masking and fails. COMMON is 0 and passes on each type.
    return type == D3D12_COMMAND_LIST_TYPE_DIRECT ||
           !(states & (type == D3D12_COMMAND_LIST_TYPE_COPY ? ~copyStates : graphicsStates));
}

}  // namespace

const MethodTable& CommandList12::Methods() {
    static const MethodTable table(
        "ID3D12GraphicsCommandList",
        {IDS_OF_DEVICE_CHILD_12, __uuidof(ID3D12CommandList), __uuidof(ID3D12GraphicsCommandList)},
        {SERVE_DEVICE_CHILD_12, SERVE(CommandList12, ID3D12GraphicsCommandList, GetType),
         SERVE(CommandList12, ID3D12GraphicsCommandList, Reset), SERVE(CommandList12, ID3D12GraphicsCommandList, Close),
         SERVE(CommandList12, ID3D12GraphicsCommandList, CopyTextureRegion),
         SERVE(CommandList12, ID3D12GraphicsCommandList, ResourceBarrier),
         SERVE(CommandList12, ID3D12GraphicsCommandList, OMSetRenderTargets),
         SERVE(CommandList12, ID3D12GraphicsCommandList, ClearRenderTargetView)});
    return table;
}

CommandList12::~CommandList12() {
    // A list destroyed while open would otherwise leave its allocator marked as recording, and
    // neither the allocator nor another list could be reset with it.
    if (recording_)
        allocator_->recording = false;
}

HRESULT CommandList12::Reset(ID3D12CommandAllocator* allocator, ID3D12PipelineState*) {
    const auto* own = From<CommandAllocator12>(allocator);
    if (!own || own->GetUsage()->type != type_)
        return Misuse("the allocator is missing, or for another type of list");
    // An allocator serves one open list at a time, so its own flag is tested besides that of this
    // list.
    if (recording_ || own->GetUsage()->recording)
        return Hazard("the list, or another of that allocator, is not closed");
    allocator_ = own->GetUsage();
    // If the count is 3 here and the allocator is reset later, it becomes 4 and SubmitTo refuses
    // the list. Destroying the allocator raises the count too, and the shared Usage outlives it
    // for that comparison.
    allocatorResets_ = allocator_->resets;
    recording_ = allocator_->recording = valid_ = true;
    commands_.clear();
    return S_OK;
}

HRESULT CommandList12::Close() {
    if (!recording_)
        return Hazard("the list is already closed");
    // The list counts as closed even if E_INVALIDARG follows, which frees the allocator for
    // another list.
    recording_ = allocator_->recording = false;
    return valid_ ? S_OK : E_INVALIDARG;
}

const std::vector<Command>* CommandList12::SubmitTo(const Timeline& queue) {
    if (recording_ || !valid_ || allocatorResets_ != allocator_->resets) {
        Hazard("the list is not closed, or not valid, or its allocator has been reset");
        return nullptr;
    }
    // The allocator compares these times with the CPU's clock when it is reset, to tell whether
    // the commands may still be running.
    allocator_->lastUses.Add(queue.Now());
    // The vector stays the list's own. The list may be submitted again, but the next Reset empties
    // it.
    return &commands_;
}

void CommandList12::CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION* destination, UINT x, UINT y, UINT z,
                                      const D3D12_TEXTURE_COPY_LOCATION* source, const D3D12_BOX* box) {
    std::optional<Region12> to = RegionAt(destination);
    std::optional<Region12> from = RegionAt(source);
    if (!to || !from)
        return Refuse("a location does not suit its resource, or its footprint is misaligned or too large");
    if (to->resource->storage == from->resource->storage)
        return Refuse("source and destination are the same resource");
    if (to->layout.Footprint.Format != from->layout.Footprint.Format)
        return Refuse("the formats differ");
    // Without a box the whole source is copied.
    const RECT area = box ? RectOf(*box) : from->area;
    if (IsRectEmpty(&area))
        return Refuse("the box is empty");
    if (!Contains(from->area, area) || !Fits(to->area, x, y, SizeOf(area)) || z != 0 ||
        (box && (box->front != 0 || box->back != 1)))
        return Refuse("the box reaches outside a resource");
    // The areas are narrowed only now, because the checks above need the full ones. A box from (8,
    // 8) to (24, 24) copied to x = 100, y = 0 gives a destination from (100, 0) to (116, 16).
    from->area = area;
    to->area = RectAt({static_cast<LONG>(x), static_cast<LONG>(y)}, SizeOf(area));
    Record(CopyCommand{*to, *from});
}

void CommandList12::ResourceBarrier(UINT count, const D3D12_RESOURCE_BARRIER* barriers) {
    for (const D3D12_RESOURCE_BARRIER& barrier : std::span(barriers, count)) {
        // Barriers ahead of a refused one stay recorded, but they cannot be submitted, since the
        // list is no longer valid.
        if (barrier.Type != D3D12_RESOURCE_BARRIER_TYPE_TRANSITION || barrier.Flags)
            return Refuse("no stand-in covers this kind of barrier");
        const D3D12_RESOURCE_TRANSITION_BARRIER& transition = barrier.Transition;
        const auto resource = Resource12::UsageOf(transition.pResource);
        // Resources on upload and readback heaps keep one state for life.
        if (!resource || resource->heap != D3D12_HEAP_TYPE_DEFAULT)
            return Refuse("only a resource on a default heap can change its state");
        // Joining both states with OR lets one call check the two of them.
        if (transition.StateBefore == transition.StateAfter ||
            !AreStatesAllowedOn(type_, transition.StateBefore | transition.StateAfter))
            return Refuse("the states are the same, or not allowed on this type of list");
        // The state before is recorded and not compared here, because the resource's real state
        // depends on what runs ahead of this list.
        Record(BarrierCommand{resource, transition.StateBefore, transition.StateAfter});
    }
}

// Nothing here draws, so the binding itself has no effect.
void CommandList12::OMSetRenderTargets(UINT count, const D3D12_CPU_DESCRIPTOR_HANDLE* views, BOOL,
                                       const D3D12_CPU_DESCRIPTOR_HANDLE*) {
    if (type_ != D3D12_COMMAND_LIST_TYPE_DIRECT || (count > 0 && !(views && DescriptorHeap12::Find(*views))))
        Refuse("it takes a direct list and a view in a living heap");
}

void CommandList12::ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE view, const float* color, UINT count,
                                          const D3D12_RECT* rects) {
    const DescriptorHeap12::Descriptor* descriptor = DescriptorHeap12::Find(view);
    // The descriptor holds its resource weakly, so target is null for an unknown view as well as
    // for a resource that is gone.
    const auto target = descriptor ? descriptor->lock() : nullptr;
    if (type_ != D3D12_COMMAND_LIST_TYPE_DIRECT || !target)
        return Refuse("it takes a direct list and a view of a living resource");
    const Storage12::Layout layout = target->storage->TextureLayout();
    // Packed while recording, so the caller's array need not outlive the call.
    const uint32_t pixel = PackColor({color[0], color[1], color[2], color[3]}, layout.Footprint.Format);
    const RECT bounds = BoundsOf(layout);
    // A count of 0 means the whole target. On a target of 100 by 50, the rectangle (80, 40, 120,
    // 60) is clipped to (80, 40, 100, 50); one that lies fully outside records nothing and is no
    // error.
    for (const RECT& rect : count ? std::span(rects, count) : std::span(&bounds, 1)) {
        if (RECT area; IntersectRect(&area, &rect, &bounds))
            Record(ClearCommand{{target, layout, area}, pixel});
    }
}

void CommandList12::Record(Command command) {
    // A call on a closed list leaves its commands and valid_ untouched.
    if (recording_)
        commands_.push_back(std::move(command));
    else
        Hazard("the list is closed");
}

void CommandList12::Refuse(const char* why) {
    // The recording methods return nothing, so the failure is kept here for Close to report.
    valid_ = false;
    Misuse(why);
}

}  // namespace standins

/*
 * Checks and records what the program does through Direct3D 11 device contexts. The handlers run
 * inside Serve; those for copies, clears, draws and dispatches note the texture areas read and
 * written, then make the same call again, which goes on to Wine because it is nested. On an
 * immediate context the uses go to the Device11 at once. On a deferred one they gather in an
 * attachment, move to the command list in FinishCommandList, and are noted again by
 * ExecuteCommandList.
 */
#include "standins/platform/d3d11/Context11.h"

#include <d3d11_4.h>

#include <utility>
#include <vector>

#include "standins/platform/calls/Attachment.h"
#include "standins/platform/calls/Intercept.h"
#include "standins/platform/d3d11/Device11.h"
#include "standins/platform/d3d11/Fences11.h"

namespace standins {
namespace {

using Context = ID3D11DeviceContext;
using Uses = std::vector<TextureUse>;

// No shader here has more inputs or outputs.
constexpr UINT kSlotsObserved = 2;

bool IsImmediate(Context* context) {
    return context->GetType() == D3D11_DEVICE_CONTEXT_IMMEDIATE;
}

// A deferred context only notes its uses: they count when its command list is executed.
void Note(Context* context, const Uses& uses) {
    if (IsImmediate(context))
        return Device11::Of(context)->Carry(uses);
    // The uses hang on the context itself, so they grow from call to call until FinishCommandList
    // empties them.
    Uses& recorded = *Attachment<Uses>::GetOrMake(context);
    recorded.insert(recorded.end(), uses.begin(), uses.end());
}

// A null texture, as from an empty slot, gives a use with an empty area.
TextureUse WholeOf(std::shared_ptr<Texture11> texture, Access access) {
    const RECT area = texture ? texture->Bounds() : RECT{};
    return {std::move(texture), area, access};
}

// The texture must not be null. Bytes are counted when the copy is made or recorded, not when a
// command list is executed.
TextureUse CopyInto(std::shared_ptr<Texture11> texture, const RECT& area) {
    if (texture->role == Texture11::Role::BackBuffer)
        TheState().counters.bytesCopiedToBackBuffers += BytesIn(area);
    return {std::move(texture), area, Access::Write};
}

// False for a copy that Windows drops.
bool NoteCopy(Context* context, ID3D11Resource* destination, UINT x, UINT y, ID3D11Resource* source,
              const D3D11_BOX* box) {
    // Misuse gives E_INVALIDARG here, so SUCCEEDED turns the report into the false that keeps the
    // copy from being made.
    if (!destination || !source)
        return SUCCEEDED(Misuse("a resource is missing"));
    const auto to = Texture11::Of(destination);
    const auto from = Texture11::Of(source);
    if (!to || !from)
        return true;
    if (box && (box->left >= box->right || box->top >= box->bottom || box->front >= box->back))
        return false;

    const RECT area = box ? RectOf(*box) : from->Bounds();
    // Without a box the whole source has to fit. An area 64 wide put at x = 32 would end at 96,
    // outside a texture 64 wide.
    if (!Contains(from->Bounds(), area) || !Fits(to->Bounds(), x, y, SizeOf(area)))
        return SUCCEEDED(Misuse("the box reaches outside a texture"));
    if (to == from)
        return SUCCEEDED(Misuse("source and destination are the same texture"));
    if (to->desc.Format != from->desc.Format)
        return SUCCEEDED(Misuse("the formats differ"));
    // The written area has the size of the box but starts at x, y: a box from (16, 0) to (48, 32)
    // put at (8, 4) writes from (8, 4) to (40, 36).
    Note(context, {{from, area, Access::Read},
                   CopyInto(to, RectAt({static_cast<LONG>(x), static_cast<LONG>(y)}, SizeOf(area)))});
    return true;
}

void CopySubresourceRegion(Context* context, ID3D11Resource* destination, UINT destinationIndex, UINT x, UINT y, UINT z,
                           ID3D11Resource* source, UINT sourceIndex, const D3D11_BOX* box) {
    if (!Call::IsByProgram() || NoteCopy(context, destination, x, y, source, box))
        context->CopySubresourceRegion(destination, destinationIndex, x, y, z, source, sourceIndex, box);
}

void CopyResource(Context* context, ID3D11Resource* destination, ID3D11Resource* source) {
    const auto to = Texture11::Of(destination);
    const auto from = Texture11::Of(source);
    // This catches a source smaller than the destination. A larger one passes here and is refused
    // in NoteCopy, because it does not fit at (0, 0).
    if (Call::IsByProgram() && to && from && !Contains(from->Bounds(), to->Bounds()))
        Misuse("the sizes differ");
    else if (!Call::IsByProgram() || NoteCopy(context, destination, 0, 0, source, nullptr))
        context->CopyResource(destination, source);
}

void UpdateSubresource(Context* context, ID3D11Resource* resource, UINT index, const D3D11_BOX* box, const void* data,
                       UINT rowPitch, UINT depthPitch) {
    if (const auto texture = Texture11::Of(resource)) {
        const RECT area = box ? RectOf(*box) : texture->Bounds();
        if (!Contains(texture->Bounds(), area)) {
            Misuse("the box reaches outside the texture");
            return;
        }
        Note(context, {CopyInto(texture, area)});
    }
    context->UpdateSubresource(resource, index, box, data, rowPitch, depthPitch);
}

void ClearRenderTargetView(Context* context, ID3D11RenderTargetView* view, const float* color) {
    Note(context, {WholeOf(Texture11::OfView(view), Access::Write)});
    context->ClearRenderTargetView(view, color);
}

template <class View>
void AddBound(Uses& uses, Context* context, void (Context::*getViews)(UINT, UINT, View**), Access access) {
    for (UINT slot = 0; slot < kSlotsObserved; ++slot) {
        // The getter adds a reference, which the ComPtr drops at the end of each round. A slot
        // with nothing bound still adds a use, with a null texture.
        ComPtr<View> view;
        (context->*getViews)(slot, 1, &view);
        uses.push_back(WholeOf(Texture11::OfView(view.Get()), access));
    }
}

// Where a shader reads and writes is not known, so it counts as using its textures whole.
void NoteDraw(Context* context) {
    ComPtr<ID3D11RenderTargetView> target;
    context->OMGetRenderTargets(1, &target, nullptr);
    Uses uses = {WholeOf(Texture11::OfView(target.Get()), Access::Write)};
    AddBound(uses, context, &Context::PSGetShaderResources, Access::Read);
    Note(context, uses);
}

void Draw(Context* context, UINT vertices, UINT firstVertex) {
    NoteDraw(context);
    context->Draw(vertices, firstVertex);
}

void DrawIndexed(Context* context, UINT indices, UINT firstIndex, INT baseVertex) {
    NoteDraw(context);
    context->DrawIndexed(indices, firstIndex, baseVertex);
}

void DrawInstanced(Context* context, UINT vertices, UINT instances, UINT firstVertex, UINT firstInstance) {
    NoteDraw(context);
    context->DrawInstanced(vertices, instances, firstVertex, firstInstance);
}

void Dispatch(Context* context, UINT x, UINT y, UINT z) {
    // Compute work has bindings of its own, so the render target and the pixel shader's views do
    // not count here.
    Uses uses;
    AddBound(uses, context, &Context::CSGetShaderResources, Access::Read);
    AddBound(uses, context, &Context::CSGetUnorderedAccessViews, Access::Write);
    Note(context, uses);
    context->Dispatch(x, y, z);
}

HRESULT FinishCommandList(Context* context, BOOL restoreState, ID3D11CommandList** list) {
    const HRESULT result = context->FinishCommandList(restoreState, list);
    // The exchange hands the uses to the list and leaves the context an empty vector for the next
    // one. When the call fails there is no list to attach them to, and the context keeps them.
    if (SUCCEEDED(result))
        Attachment<Uses>::Set(*list, std::make_shared<Uses>(std::exchange(*Attachment<Uses>::GetOrMake(context), {})));
    return result;
}

void ExecuteCommandList(Context* context, ID3D11CommandList* list, BOOL restoreState) {
    // The uses are copied, not taken, so a list that is executed twice counts twice.
    Note(context, *Attachment<Uses>::GetOrMake(list));
    context->ExecuteCommandList(list, restoreState);
}

void Flush(Context* context) {
    if (IsImmediate(context))
        Device11::Of(context)->NoteFlush();
    context->Flush();
}

void NoteCpuWait(Context* context) {
    const auto device = Device11::Of(context);
    // Having a result in hand means that the GPU has got that far, so the flush is noted first and
    // the finished work then added to the CPU's clock.
    device->NoteFlush();
    CpuClock().Add(device->timeline->Finished());
}

HRESULT Map(Context* context, ID3D11Resource* resource, UINT index, D3D11_MAP type, UINT flags,
            D3D11_MAPPED_SUBRESOURCE* mapping) {
    // A deferred context maps without being tracked. The flag stands for the whole texture,
    // whatever the index.
    const auto texture = IsImmediate(context) ? Texture11::Of(resource) : nullptr;
    if (texture && texture->mapped)
        return Misuse("the texture is already mapped");
    const HRESULT result = context->Map(resource, index, type, flags, mapping);
    if (texture && SUCCEEDED(result)) {
        // Set only on success, so a Map that fails under D3D11_MAP_FLAG_DO_NOT_WAIT can be tried
        // again without being misuse.
        texture->mapped = true;
        if (type == D3D11_MAP_READ || type == D3D11_MAP_READ_WRITE)
            NoteCpuWait(context);
    }
    return result;
}

void Unmap(Context* context, ID3D11Resource* resource, UINT index) {
    const auto texture = IsImmediate(context) ? Texture11::Of(resource) : nullptr;
    // The exchange tests and clears the flag in one step. A wrong Unmap is reported, but still
    // passed on.
    if (texture && !std::exchange(texture->mapped, false))
        Misuse("the texture is not mapped");
    context->Unmap(resource, index);
}

HRESULT GetData(Context* context, ID3D11Asynchronous* query, void* data, UINT size, UINT flags) {
    const HRESULT result = context->GetData(query, data, size, flags);
    // S_FALSE is a success code too, but means that the result is not there yet, so SUCCEEDED
    // would note a wait that did not happen.
    if (result == S_OK)
        NoteCpuWait(context);
    return result;
}

HRESULT QueryContext(Context* context, REFIID id, void** object) {
    // With the fences option on, ID3D11DeviceContext4 comes from MakeContext4; otherwise Wine
    // answers for itself.
    if (TheState().options.fences && id == __uuidof(ID3D11DeviceContext4))
        return MakeContext4(context, object);
    return context->QueryInterface(id, object);
}

}  // namespace

void InterceptContexts(ID3D11DeviceContext* context) {
    // QueryInterface needs its own macro, as its method pointer is typed on IUnknown. In the lines
    // below, the last argument is the handler above and the one before it the interface's method.
    INTERCEPT_QUERY(context, ID3D11DeviceContext, QueryContext);
    INTERCEPT(context, ID3D11DeviceContext, CopySubresourceRegion, CopySubresourceRegion);
    INTERCEPT(context, ID3D11DeviceContext, CopyResource, CopyResource);
    INTERCEPT(context, ID3D11DeviceContext, UpdateSubresource, UpdateSubresource);
    INTERCEPT(context, ID3D11DeviceContext, ClearRenderTargetView, ClearRenderTargetView);
    INTERCEPT(context, ID3D11DeviceContext, Draw, Draw);
    INTERCEPT(context, ID3D11DeviceContext, DrawIndexed, DrawIndexed);
    INTERCEPT(context, ID3D11DeviceContext, DrawInstanced, DrawInstanced);
    INTERCEPT(context, ID3D11DeviceContext, Dispatch, Dispatch);
    INTERCEPT(context, ID3D11DeviceContext, FinishCommandList, FinishCommandList);
    INTERCEPT(context, ID3D11DeviceContext, ExecuteCommandList, ExecuteCommandList);
    INTERCEPT(context, ID3D11DeviceContext, Flush, Flush);
    INTERCEPT(context, ID3D11DeviceContext, Map, Map);
    INTERCEPT(context, ID3D11DeviceContext, Unmap, Unmap);
    INTERCEPT(context, ID3D11DeviceContext, GetData, GetData);
}

}  // namespace standins

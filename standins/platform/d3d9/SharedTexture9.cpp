/*
 * Keeps a Direct3D 9 surface and the Direct3D 11 texture behind it in step by copying changed
 * rectangles. Each use first checks for an overlap with changes the other side has not flushed,
 * then copies the other side's changes across, and only then records its own write. That order
 * keeps at least one of the two rectangles empty, so a copy never overwrites newer pixels. The
 * object is attached to the surface, which is how BeforeUse finds it and how other surfaces are
 * passed over.
 */
#include "standins/platform/d3d9/SharedTexture9.h"

#include <utility>

#include "standins/platform/calls/Attachment.h"
#include "standins/platform/d3d9/Surfaces9.h"

namespace standins {

// The members are initialised in the order of their declaration, so the texture is read from the
// parameter before it is moved away. The whole texture starts as changed by Direct3D 11, so that
// the first use by Direct3D 9 brings in what was drawn before the opening.
SharedTexture9::SharedTexture9(IDirect3DSurface9* surface, std::shared_ptr<Texture11> original)
    : surface_(surface),
      wineTexture_(original->texture),
      original_(std::move(original)),
      device11_(Device11::Of(wineTexture_.Get())),
      changedBy11_(original_->Bounds()) {
    ComPtr<IDirect3DDevice9> device;
    surface->GetDevice(&device);
    device_ = device.Get();
}

HRESULT SharedTexture9::Open(IDirect3DTexture9* texture, HANDLE handle) {
    const auto original = std::dynamic_pointer_cast<Texture11>(FindShared(handle));
    // The cast gives null for a handle of another kind, such as one that CreateTexture made for a
    // texture of Direct3D 9. The comparison refuses a handle that leads to the texture but is not
    // its legacy one.
    if (!original || original->legacyHandle != handle)
        return Misuse("the handle is not the legacy handle of a living Direct3D 11 texture", D3DERR_INVALIDCALL);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    if (desc.Width != original->desc.Width || desc.Height != original->desc.Height || desc.Format != D3DFMT_A8R8G8B8 ||
        original->desc.Format != DXGI_FORMAT_B8G8R8A8_UNORM)
        return Misuse("size or format differ from the shared texture's", D3DERR_INVALIDCALL);

    ComPtr<IDirect3DSurface9> surface;
    texture->GetSurfaceLevel(0, &surface);
    // Mirrors are held weakly, so those whose surface is gone are dropped before another is added.
    std::erase_if(original->mirrors, [](const auto& mirror) { return mirror.expired(); });
    original->mirrors.push_back(Attachment<SharedTexture9>::GetOrMake(surface.Get(), surface.Get(), original));
    return S_OK;
}

void SharedTexture9::BeforeUse(IDirect3DSurface9* surface, const RECT* area, Access access) {
    const auto shared = surface ? Attachment<SharedTexture9>::Get(surface) : nullptr;
    if (!shared)
        return;
    RECT used = shared->original_->Bounds();
    if (area)
        IntersectRect(&used, &used, area);
    shared->BeforeUseByDirect3D9(used, access);
}

void SharedTexture9::BeforeUse(IDirect3DBaseTexture9* texture, Access access) {
    ComPtr<IDirect3DSurface9> surface;
    if (texture && texture->GetType() == D3DRTYPE_TEXTURE)
        static_cast<IDirect3DTexture9*>(texture)->GetSurfaceLevel(0, &surface);
    BeforeUse(surface.Get(), nullptr, access);
}

void SharedTexture9::NoteFlush(IDirect3DDevice9* device) {
    ForEach([device](SharedTexture9& shared) {
        if (shared.device_ == device)
            shared.CopyToDirect3D11();
    });
}

void SharedTexture9::BeforeUseByDirect3D11(const RECT& area, Access access) {
    if (Overlap(area, changedBy9_))
        Hazard("Direct3D 11 uses a shared texture before Direct3D 9 has finished its writes");
    CopyToDirect3D11();
    if (access == Access::Write) {
        // The changes are kept as one enclosing rectangle: writes at (0, 0, 10, 10) and (90, 90,
        // 100, 100) make it (0, 0, 100, 100).
        UnionRect(&changedBy11_, &changedBy11_, &area);
        // A write shows after the next flush: made at a count of 4, it needs 5. A later write
        // moves the mark for the whole rectangle.
        flushesToShowChange_ = device11_->flushes + 1;
    }
}

void SharedTexture9::BeforeUseByDirect3D9(const RECT& area, Access access) {
    if (Overlap(area, changedBy11_) && device11_->flushes < flushesToShowChange_)
        Hazard("Direct3D 9 uses a shared texture before Direct3D 11 has flushed its writes");
    CopyToDirect3D9();
    if (access == Access::Write)
        UnionRect(&changedBy9_, &changedBy9_, &area);
}

void SharedTexture9::CopyToDirect3D11() {
    // The rectangle is taken and emptied in one step, so the same change is not copied twice.
    const RECT area = std::exchange(changedBy9_, {});
    if (IsRectEmpty(&area))
        return;
    Picture changed(SizeOf(area));
    ReadSurface(surface_, area, changed.View());
    WriteTexture(wineTexture_.Get(), area, changed.View());
}

void SharedTexture9::CopyToDirect3D9() {
    const RECT area = std::exchange(changedBy11_, {});
    if (!IsRectEmpty(&area))
        WriteSurface(surface_, area, ReadTexture(wineTexture_.Get(), area).View());
}

}  // namespace standins

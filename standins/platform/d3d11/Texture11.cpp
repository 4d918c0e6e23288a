/*
 * Keeps a record for each two-dimensional texture, attached to the texture itself and reached from
 * resources, surfaces or views through Of and OfView. BeforeUse checks a use against that record
 * and passes it on to the mirrors. Replacing the texture's QueryInterface lets SharedResource hand
 * out handles and lets GetDC report its drawing through Device11::Carry.
 */
#include "standins/platform/d3d11/Texture11.h"

#include <dxgi1_2.h>

#include "standins/platform/calls/Attachment.h"
#include "standins/platform/calls/Intercept.h"
#include "standins/platform/d3d11/Device11.h"

namespace standins {
namespace {

class SharedResource : public ComObject {
public:
    explicit SharedResource(ID3D11Texture2D* texture)
        : ComObject(Methods(), texture), texture_(Texture11::Of(texture)) {}

private:
    static const MethodTable& Methods() {
        static const MethodTable table("IDXGIResource1", {__uuidof(IDXGIResource), __uuidof(IDXGIResource1)},
                                       {SERVE(SharedResource, IDXGIResource, GetSharedHandle),
                                        SERVE(SharedResource, IDXGIResource1, CreateSharedHandle)});
        return table;
    }

    bool WantsNtHandle() const { return texture_->desc.MiscFlags & D3D11_RESOURCE_MISC_SHARED_NTHANDLE; }

    HRESULT GetSharedHandle(HANDLE* handle) {
        if (!handle || WantsNtHandle())
            return Misuse("the texture has only NT handles, or there is no place for the handle");
        // The handle is kept in the texture's record because each query makes a new
        // SharedResource, and repeated calls must give the same handle. A texture that is not
        // shared yields a null handle with S_OK.
        if (texture_->IsShared() && !texture_->legacyHandle)
            texture_->legacyHandle = MakeLegacyHandle(texture_);
        *handle = texture_->legacyHandle;
        return S_OK;
    }

    HRESULT CreateSharedHandle(const SECURITY_ATTRIBUTES*, DWORD, const WCHAR*, HANDLE* handle) {
        return WantsNtHandle() ? MakeNtHandle(texture_, handle) : Misuse("the texture was not made for NT handles");
    }

    std::shared_ptr<Texture11> texture_;
};

HRESULT GetDC(IDXGISurface1* surface, BOOL discard, HDC* context) {
    if (const auto texture = Texture11::Of(surface)) {
        const auto device = Device11::Of(texture->texture);
        // What GDI will draw is not known yet, so the whole texture counts as written.
        device->Carry({{texture, texture->Bounds(), Access::Write}});
        // Carry notes a flush itself only when the call is not the program's, so this line covers
        // the program's own calls.
        device->NoteFlush();
    }
    return surface->GetDC(discard, context);
}

HRESULT QueryTexture(ID3D11Texture2D* texture, REFIID id, void** object) {
    if (TheState().options.sharing && (id == __uuidof(IDXGIResource) || id == __uuidof(IDXGIResource1)))
        return Make<SharedResource>(texture)->QueryInterface(id, object);
    const HRESULT result = texture->QueryInterface(id, object);
    // The surface pointer exists only after a successful query, so its methods are intercepted
    // here and not in InterceptTextures.
    if (SUCCEEDED(result) && id == __uuidof(IDXGISurface1)) {
        auto* surface = static_cast<IDXGISurface1*>(*object);
        INTERCEPT(surface, IDXGISurface1, GetDC, GetDC);
        INTERCEPT(surface, IDXGISurface1, ReleaseDC);
    }
    return result;
}

}  // namespace

// The pointer is not counted: the texture carries this record, and a counted reference back would
// keep both alive for good.
Texture11::Texture11(ID3D11Texture2D* wineTexture) : texture(wineTexture) {
    texture->GetDesc(&desc);
}

std::shared_ptr<Texture11> Texture11::Of(IUnknown* resource) {
    ComPtr<ID3D11Texture2D> texture;
    // The query tests the kind of resource and also finds the texture behind another interface,
    // such as the surface in GetDC.
    if (!resource || FAILED(resource->QueryInterface(IID_PPV_ARGS(&texture))))
        return nullptr;
    return Attachment<Texture11>::GetOrMake(texture.Get(), texture.Get());
}

std::shared_ptr<Texture11> Texture11::OfView(ID3D11View* view) {
    ComPtr<ID3D11Resource> resource;
    // A null view leaves the resource null, which Of turns into a null record.
    if (view)
        view->GetResource(&resource);
    return Of(resource.Get());
}

void Texture11::BeforeUse(const Timeline& context, const RECT& area, Access access) {
    // A reported misuse does not stop the function, so the access is still logged and the mirrors
    // still hear of it.
    if (mapped)
        Misuse("the GPU uses a texture that is mapped");
    if (role == Role::FrontBuffer && access == Access::Write)
        Misuse("only buffer 0 of a swap chain can be written");
    if (IsShared())
        accesses.Note(context, area, access);
    for (const auto& mirror : mirrors) {
        // Mirrors are held weakly, so one that its owner has dropped is passed over.
        if (const auto living = mirror.lock())
            living->BeforeUseByDirect3D11(area, access);
    }
}

void InterceptTextures(ID3D11Texture2D* texture) {
    INTERCEPT_QUERY(texture, ID3D11Texture2D, QueryTexture);
}

}  // namespace standins

#pragma once

#include <d3d11.h>

#include <memory>
#include <vector>

#include "standins/platform/gpu/AccessLog.h"
#include "standins/platform/gpu/Picture.h"
#include "standins/platform/gpu/SharedHandles.h"

namespace standins {

// A copy of a shared texture that another API keeps.
class TextureMirror {
public:
    virtual void BeforeUseByDirect3D11(const RECT& area, Access access) = 0;

protected:
    ~TextureMirror() = default;
};

// What the stand-ins know of one of Wine's Direct3D 11 textures.
struct Texture11 : Shareable {
    enum class Role { Plain, BackBuffer, FrontBuffer };

    explicit Texture11(ID3D11Texture2D* wineTexture);

    // Null for what is not a two-dimensional texture.
    static std::shared_ptr<Texture11> Of(IUnknown* resource);
    static std::shared_ptr<Texture11> OfView(ID3D11View* view);

    RECT Bounds() const { return WholeRect(desc.Width, desc.Height); }
    bool IsShared() const {
        return desc.MiscFlags & (D3D11_RESOURCE_MISC_SHARED | D3D11_RESOURCE_MISC_SHARED_NTHANDLE);
    }

    // Checks a use by the current work of the immediate context, and brings the pixels up to date for it.
    void BeforeUse(const Timeline& context, const RECT& area, Access access);

    ID3D11Texture2D* texture;  // which carries this
    D3D11_TEXTURE2D_DESC desc;
    Role role = Role::Plain;
    bool mapped = false;
    HANDLE legacyHandle = nullptr;
    AccessLog accesses;
    std::vector<std::weak_ptr<TextureMirror>> mirrors;
    std::shared_ptr<void> windowClaim;  // of the swap chain whose buffer this is
};

// Adds IDXGIResource1 to textures, and observes their device contexts.
void InterceptTextures(ID3D11Texture2D* texture);

}  // namespace standins

#pragma once

#include <d3d11.h>

#include <memory>
#include <vector>

#include "standins/platform/d3d11/Texture11.h"
#include "standins/platform/gpu/Timeline.h"

namespace standins {

struct TextureUse {
    std::shared_ptr<Texture11> texture;  // null for a resource of another kind
    RECT area;
    Access access;
};

// What the stand-ins know of one of Wine's Direct3D 11 devices.
struct Device11 {
    static std::shared_ptr<Device11> Of(ID3D11Device* device);
    static std::shared_ptr<Device11> Of(ID3D11DeviceChild* child);

    // Comes just before the immediate context does work with these uses.
    void Carry(const std::vector<TextureUse>& uses);

    void NoteFlush() {
        ++flushes;
        destroyedAtNextFlush.clear();
    }

    // Wine does the context's work at once; only its fences lag.
    std::shared_ptr<Timeline> timeline = std::make_shared<Timeline>("the Direct3D 11 context");
    D3D_FEATURE_LEVEL featureLevel{};
    uint64_t flushes = 0;
    std::vector<std::shared_ptr<void>> destroyedAtNextFlush;
};

HRESULT CreateDevice11(PFN_D3D11_CREATE_DEVICE create, IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType,
                       HMODULE software, UINT flags, const D3D_FEATURE_LEVEL* levels, UINT levelCount, UINT sdkVersion,
                       ID3D11Device** deviceOut, D3D_FEATURE_LEVEL* levelOut, ID3D11DeviceContext** contextOut);

}  // namespace standins

// What Direct3D 11 objects have in common with Direct3D 12: their adapter and their share handles.
#pragma once

#include <d3d11.h>
#include <dxgi.h>

#include <optional>

#include "core/util/Handles.h"

namespace CopyEngine {

// An NT handle must be closed; the older kind of share handle must not.
class ScopedHandle {
public:
    ScopedHandle(HANDLE handle, bool owned) : handle_(handle), owner_(owned ? handle : nullptr) {}
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
    tev::gfx::UniqueHandle owner_;
};

// Nothing for a texture that was not made shareable.
std::optional<ScopedHandle> CreateSharedHandle(ID3D11Texture2D* texture);

// E_INVALIDARG without a device.
HRESULT GetDxgiAdapterFromD3D11Device(ID3D11Device* device, ComPtr<IDXGIAdapter>& adapter);
HRESULT GetDxgiAdapter1FromD3D11Device(ID3D11Device* device, ComPtr<IDXGIAdapter1>& adapter);

}  // namespace CopyEngine

#include "gpu/copyengine/Sharing.h"

#include <dxgi1_2.h>

#include "core/log/Trace.h"

namespace CopyEngine {

std::optional<ScopedHandle> CreateSharedHandle(ID3D11Texture2D* texture) {
    if (!texture)
        return std::nullopt;
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    const bool ntHandle = desc.MiscFlags & D3D11_RESOURCE_MISC_SHARED_NTHANDLE;
    const bool shareable = ntHandle || (desc.MiscFlags & D3D11_RESOURCE_MISC_SHARED);

    ComPtr<IDXGIResource1> resource;
    HANDLE handle = nullptr;
    HRESULT result = shareable ? texture->QueryInterface(IID_PPV_ARGS(&resource)) : E_FAIL;
    if (SUCCEEDED(result)) {
        result = ntHandle ? resource->CreateSharedHandle(nullptr, GENERIC_ALL, nullptr, &handle)
                          : resource->GetSharedHandle(&handle);
    }
    if (FAILED(result)) {
        TRACE_ERROR("CreateSharedHandle", result);
        return std::nullopt;
    }
    return ScopedHandle(handle, ntHandle);
}

namespace {

template <class Adapter>
HRESULT GetAdapterOf(const char* operation, ID3D11Device* device, ComPtr<Adapter>& adapter) {
    ComPtr<IDXGIDevice> dxgiDevice;
    HRESULT result = device ? device->QueryInterface(IID_PPV_ARGS(&dxgiDevice)) : E_INVALIDARG;
    if (SUCCEEDED(result))
        result = dxgiDevice->GetParent(IID_PPV_ARGS(adapter.ReleaseAndGetAddressOf()));
    if (FAILED(result))
        TRACE_ERROR(operation, result);
    return result;
}

}  // namespace

HRESULT GetDxgiAdapterFromD3D11Device(ID3D11Device* device, ComPtr<IDXGIAdapter>& adapter) {
    return GetAdapterOf("CopyEngine::GetDxgiAdapterFromD3D11Device", device, adapter);
}

HRESULT GetDxgiAdapter1FromD3D11Device(ID3D11Device* device, ComPtr<IDXGIAdapter1>& adapter) {
    return GetAdapterOf("CopyEngine::GetDxgiAdapter1FromD3D11Device", device, adapter);
}

}  // namespace CopyEngine

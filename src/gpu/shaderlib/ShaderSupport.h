#pragma once

#include <windows.h>

#include <d3d11.h>

#include <cstring>

#include "core/log/Log.h"
#include "core/util/Handles.h"

namespace ShaderLib {

// Logs a failed call in this library's form.
inline bool CallFailed(const char* function, HRESULT result, const char* call) {
    if (SUCCEEDED(result)) [[likely]]
        return false;
    tev::gfx::LogError("%s: %s failed (%08x)", function, call, result);
    return true;
}

// A dynamic one can be rewritten with Overwrite.
template <class Constants>
HRESULT CreateConstantBuffer(ID3D11Device* device, D3D11_USAGE usage, const Constants& constants,
                             ComPtr<ID3D11Buffer>& buffer) {
    static_assert(sizeof(Constants) % 16 == 0);
    const UINT cpuAccess = usage == D3D11_USAGE_DYNAMIC ? D3D11_CPU_ACCESS_WRITE : 0;
    const D3D11_BUFFER_DESC desc = {sizeof(Constants), usage, D3D11_BIND_CONSTANT_BUFFER, cpuAccess};
    const D3D11_SUBRESOURCE_DATA content = {&constants};
    return device->CreateBuffer(&desc, &content, buffer.ReleaseAndGetAddressOf());
}

// Work that is already queued or recorded still sees the old content.
inline HRESULT Overwrite(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* data, size_t size) {
    D3D11_MAPPED_SUBRESOURCE mapped;
    const HRESULT result = context->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
    if (SUCCEEDED(result)) {
        std::memcpy(mapped.pData, data, size);
        context->Unmap(buffer, 0);
    }
    return result;
}

inline D3D11_VIEWPORT WholeViewport(UINT width, UINT height) {
    return {0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
}

}  // namespace ShaderLib

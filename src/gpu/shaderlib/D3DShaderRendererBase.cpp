#include "gpu/shaderlib/D3DShaderRendererBase.h"

#include "gpu/shaderlib/ShaderSupport.h"

namespace ShaderLib {

ComPtr<ID3D11Buffer> D3DShaderRendererBase::CreateVertexBuffer(size_t size) const {
    const D3D11_BUFFER_DESC desc = {static_cast<UINT>(size), D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER,
                                    D3D11_CPU_ACCESS_WRITE};
    ComPtr<ID3D11Buffer> buffer;
    const HRESULT result = desc.ByteWidth == size ? GetDevice()->CreateBuffer(&desc, nullptr, &buffer) : E_OUTOFMEMORY;
    if (CallFailed("ShaderLib::D3DShaderRendererBase::CreateVertexBuffer", result, "CreateBuffer"))
        return nullptr;
    return buffer;
}

}  // namespace ShaderLib

#include "gpu/shaderlib/D3DShaderRenderer.h"

#include <bit>

#include "core/log/Trace.h"
#include "gpu/shaderlib/IdlePipeline.h"
#include "gpu/shaderlib/ShaderSupport.h"

namespace ShaderLib {
namespace {

struct ViewportConstants {
    float width;
    float height;
    float unused[2];
};

bool UpdateVertexBuffer(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* vertices, size_t size) {
    return !CallFailed("ShaderLib::D3DShaderRenderer::UpdateVertexBuffer", Overwrite(context, buffer, vertices, size),
                       "ID3D11DeviceContext::Map");
}

}  // namespace

bool D3DShaderRenderer::Init(ID3D11Device* device, Bytecode vertexShader) {
    TRACE_ENTRY_EXIT(geometry_.initName);
    device_ = device;
    const HRESULT result = device_->CreateInputLayout(geometry_.elements.data(), geometry_.elements.size(),
                                                      vertexShader.data(), vertexShader.size(), &inputLayout_);
    TRACE_ENTRY_EXIT(geometry_.initName, result);
    return !CallFailed(geometry_.initName, result, "CreateInputLayout");
}

bool D3DShaderRenderer::SetViewportSize(uint32_t width, uint32_t height) {
    const D3D11_VIEWPORT viewport = WholeViewport(width, height);
    const ViewportConstants constants = {viewport.Width, viewport.Height};
    ComPtr<ID3D11Buffer> buffer;
    const HRESULT result = CreateConstantBuffer(device_.Get(), D3D11_USAGE_DEFAULT, constants, buffer);
    if (CallFailed(geometry_.setViewportSizeName, result, "CreateBuffer"))
        return false;
    viewportBuffer_ = buffer;
    viewport_ = viewport;
    return true;
}

bool D3DShaderRenderer::HasViewportSize(uint32_t width, uint32_t height) const {
    return viewport_.Width == static_cast<float>(width) && viewport_.Height == static_cast<float>(height);
}

void D3DShaderRenderer::Bind(ID3D11DeviceContext* context) const {
    context->IASetInputLayout(inputLayout_.Get());
    BindBuffers(context);
}

void D3DShaderRenderer::BindBuffers(ID3D11DeviceContext* context) const {
    context->IASetPrimitiveTopology(geometry_.topology);
    context->VSSetConstantBuffers(kViewportSlot, 1, viewportBuffer_.GetAddressOf());
    context->RSSetViewports(1, &viewport_);
}

bool D3DShaderRenderer::DrawVertices(ID3D11DeviceContext* context, const void* vertices, size_t count) {
    const size_t size = count * geometry_.stride;
    if (size == 0)
        return true;
    ID3D11Buffer* const buffer = GetVertexBuffer(size);
    if (!buffer || !UpdateVertexBuffer(context, buffer, vertices, size))
        return false;
    const UINT offset = 0;
    context->IASetVertexBuffers(0, 1, &buffer, &geometry_.stride, &offset);
    context->Draw(count, 0);
    return true;
}

ID3D11Buffer* D3DShaderRenderer::GetVertexBuffer(size_t size) {
    return size <= vertexBufferSize_ || CreateVertexBuffer(size) ? vertexBuffer_.Get() : nullptr;
}

bool D3DShaderRenderer::CreateVertexBuffer(size_t size) {
    const size_t capacity = std::bit_ceil(size);
    const D3D11_BUFFER_DESC desc = {static_cast<UINT>(capacity), D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER,
                                    D3D11_CPU_ACCESS_WRITE};
    ComPtr<ID3D11Buffer> buffer;
    const HRESULT result = desc.ByteWidth == capacity ? device_->CreateBuffer(&desc, nullptr, &buffer) : E_OUTOFMEMORY;
    if (CallFailed("ShaderLib::D3DShaderRendererBase::CreateVertexBuffer", result, "CreateBuffer"))
        return false;
    vertexBuffer_ = buffer;
    vertexBufferSize_ = capacity;
    return true;
}

}  // namespace ShaderLib

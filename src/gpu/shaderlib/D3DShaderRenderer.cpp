#include "gpu/shaderlib/D3DShaderRenderer.h"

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

ID3D11Buffer* D3DShaderRenderer::GetVertexBuffer(size_t size) const {
    return size <= vertexBufferSize_ ? vertexBuffer_.Get() : nullptr;
}

void D3DShaderRenderer::AddVertexBuffer(ComPtr<ID3D11Buffer> buffer, size_t size) {
    vertexBuffer_ = std::move(buffer);
    vertexBufferSize_ = size;
}

bool D3DShaderRenderer::UpdateVertexBuffer(ID3D11DeviceContext* context, ID3D11Buffer* buffer, const void* vertices,
                                           size_t size) {
    return !CallFailed("ShaderLib::D3DShaderRenderer::UpdateVertexBuffer", Overwrite(context, buffer, vertices, size),
                       "ID3D11DeviceContext::Map");
}

}  // namespace ShaderLib

#include "gpu/shaderlib/DimShader.h"

#include "gpu/shaderlib/ShaderSupport.h"

namespace ShaderLib {
namespace {

using tev::gfx::Refuse;

struct DimBuffer {
    float dimFactor;
    float padding[3];
};

}  // namespace

bool DimShader::Init() {
    constexpr char kName[] = "ShaderLib::DimShader::Init";
    if (!HasDestination(kName))
        return false;
    if (percentage_ == 0)
        return Refuse("%s: No dim percentage specified.", kName);
    const DimBuffer constants = {percentage_ / 100.0f};
    if (CallFailed(kName, CreateConstantBuffer(device_.Get(), D3D11_USAGE_DEFAULT, constants, dimBuffer_),
                   "ID3D11Device::CreateBuffer"))
        return false;
    if (destinationDesc_.Width == 0 || destinationDesc_.Height == 0)
        return Refuse("%s: Invalid texture dimensions", kName);
    return InitPipeline({.vertex = kDimVs, .pixel = kDimPs});
}

void DimShader::Release() {
    dimBuffer_.Reset();
    context_.Reset();
    D3D11Shader::Release();
}

bool DimShader::Render(ID3D11Texture2D* input) {
    if (!input || !IsReady())
        return false;
    ComPtr<ID3D11ShaderResourceView> view;
    if (CallFailed("ShaderLib::DimShader::Render", device_->CreateShaderResourceView(input, nullptr, &view),
                   "CreateShaderResourceView"))
        return false;

    ID3D11ShaderResourceView* const none = nullptr;
    const PipelineScope pipeline(*this, context_.Get());
    context_->PSSetShaderResources(0, 1, view.GetAddressOf());
    context_->Draw(3, 0);
    context_->PSSetShaderResources(0, 1, &none);
    return true;
}

// The vertex shader makes its triangle from the vertex ids: there is neither an input layout nor a vertex buffer.
void DimShader::BindResources(ID3D11DeviceContext* context) {
    const D3D11_VIEWPORT viewport = WholeViewport(destinationDesc_.Width, destinationDesc_.Height);
    context->IASetInputLayout(nullptr);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->RSSetViewports(1, &viewport);
    context->PSSetSamplers(0, 1, sampler_.GetAddressOf());
    context->PSSetConstantBuffers(0, 1, dimBuffer_.GetAddressOf());
}

}  // namespace ShaderLib

#include "gpu/shaderlib/IdlePipeline.h"

#include "core/util/Handles.h"

namespace ShaderLib {
namespace {

template <class Shader>
bool HasShader(ID3D11DeviceContext* context,
               void (STDMETHODCALLTYPE ID3D11DeviceContext::*get)(Shader**, ID3D11ClassInstance**, UINT*)) {
    ComPtr<Shader> shader;
    (context->*get)(&shader, nullptr, nullptr);
    return shader != nullptr;
}

bool HasShaders(ID3D11DeviceContext* context) {
    using Context = ID3D11DeviceContext;
    return HasShader(context, &Context::VSGetShader) || HasShader(context, &Context::PSGetShader) ||
           HasShader(context, &Context::GSGetShader) || HasShader(context, &Context::HSGetShader) ||
           HasShader(context, &Context::DSGetShader) || HasShader(context, &Context::CSGetShader);
}

bool HasInputs(ID3D11DeviceContext* context) {
    ComPtr<ID3D11InputLayout> layout;
    D3D11_PRIMITIVE_TOPOLOGY topology;
    ComPtr<ID3D11Buffer> vertices;
    UINT stride;
    UINT offset;
    ComPtr<ID3D11Buffer> vertexConstants;
    ComPtr<ID3D11Buffer> pixelConstants;
    context->IAGetInputLayout(&layout);
    context->IAGetPrimitiveTopology(&topology);
    context->IAGetVertexBuffers(0, 1, &vertices, &stride, &offset);
    context->VSGetConstantBuffers(kViewportSlot, 1, &vertexConstants);
    context->PSGetConstantBuffers(kFillColorSlot, 1, &pixelConstants);
    return layout || topology != D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED || vertices || vertexConstants || pixelConstants;
}

bool HasOutputs(ID3D11DeviceContext* context) {
    UINT viewportCount = 0;
    ComPtr<ID3D11RasterizerState> rasterizer;
    ComPtr<ID3D11BlendState> blend;
    float blendFactor[4];
    UINT sampleMask;
    ComPtr<ID3D11RenderTargetView> target;
    ComPtr<ID3D11DepthStencilView> depth;
    ComPtr<ID3D11Predicate> predicate;
    BOOL predicateValue;
    context->RSGetViewports(&viewportCount, nullptr);
    context->RSGetState(&rasterizer);
    context->OMGetBlendState(&blend, blendFactor, &sampleMask);
    context->OMGetRenderTargets(1, &target, &depth);
    context->GetPredication(&predicate, &predicateValue);
    return viewportCount > 0 || rasterizer || blend || sampleMask != D3D11_DEFAULT_SAMPLE_MASK || target || depth ||
           predicate;
}

}  // namespace

bool IsPipelineIdle(ID3D11DeviceContext* context) {
    return !HasShaders(context) && !HasInputs(context) && !HasOutputs(context);
}

void MakePipelineIdle(ID3D11DeviceContext* context) {
    ID3D11Buffer* const none = nullptr;
    const UINT zero = 0;
    context->VSSetShader(nullptr, nullptr, 0);
    context->PSSetShader(nullptr, nullptr, 0);
    context->IASetInputLayout(nullptr);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED);
    context->IASetVertexBuffers(0, 1, &none, &zero, &zero);
    context->VSSetConstantBuffers(kViewportSlot, 1, &none);
    context->PSSetConstantBuffers(kFillColorSlot, 1, &none);
    context->RSSetViewports(0, nullptr);
    context->OMSetRenderTargets(0, nullptr, nullptr);
}

}  // namespace ShaderLib

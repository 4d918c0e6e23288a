#include "gpu/shaderlib/IdlePipeline.h"

#include <algorithm>
#include <array>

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
    return layout || topology != D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED || vertices || stride != 0 || offset != 0 ||
           vertexConstants || pixelConstants;
}

// Takes over the references that a getter returned, before anything else can happen.
template <class View, size_t kCount>
std::array<ComPtr<View>, kCount> Owned(const std::array<View*, kCount>& views) {
    std::array<ComPtr<View>, kCount> owned;
    for (size_t slot = 0; slot < kCount; ++slot)
        owned[slot].Attach(views[slot]);
    return owned;
}

template <class View, size_t kCount>
bool AnyOf(const std::array<ComPtr<View>, kCount>& views) {
    return std::ranges::any_of(views, [](const ComPtr<View>& view) { return view != nullptr; });
}

// Of a getter of the form (first slot, count, views).
template <class View, size_t kCount>
bool AnyBound(ID3D11DeviceContext* context, void (STDMETHODCALLTYPE ID3D11DeviceContext::*get)(UINT, UINT, View**),
              UINT count = kCount) {
    std::array<View*, kCount> views = {};
    (context->*get)(0, count, views.data());
    return AnyOf(Owned(views));
}

// Binding the fill's target for output would take it off any input where it is bound.
bool HasShaderResources(ID3D11DeviceContext* context) {
    using Context = ID3D11DeviceContext;
    using View = ID3D11ShaderResourceView;
    constexpr size_t kSlots = D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT;
    return AnyBound<View, kSlots>(context, &Context::VSGetShaderResources) ||
           AnyBound<View, kSlots>(context, &Context::PSGetShaderResources) ||
           AnyBound<View, kSlots>(context, &Context::GSGetShaderResources) ||
           AnyBound<View, kSlots>(context, &Context::HSGetShaderResources) ||
           AnyBound<View, kSlots>(context, &Context::DSGetShaderResources) ||
           AnyBound<View, kSlots>(context, &Context::CSGetShaderResources);
}

UINT UnorderedAccessSlots(ID3D11DeviceContext* context) {
    ComPtr<ID3D11Device> device;
    context->GetDevice(&device);
    return device->GetFeatureLevel() >= D3D_FEATURE_LEVEL_11_1 ? D3D11_1_UAV_SLOT_COUNT
                                                               : D3D11_PS_CS_UAV_REGISTER_COUNT;
}

// As much as can be bound at once: binding one render target takes all others off.
bool HasOutputs(ID3D11DeviceContext* context) {
    const UINT unorderedSlots = UnorderedAccessSlots(context);
    UINT viewportCount = 0;
    ComPtr<ID3D11RasterizerState> rasterizer;
    ComPtr<ID3D11BlendState> blend;
    float blendFactor[4];
    UINT sampleMask;
    std::array<ID3D11RenderTargetView*, D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT> targets = {};
    std::array<ID3D11UnorderedAccessView*, D3D11_1_UAV_SLOT_COUNT> unordered = {};
    ComPtr<ID3D11DepthStencilView> depth;
    ComPtr<ID3D11Predicate> predicate;
    BOOL predicateValue;
    context->RSGetViewports(&viewportCount, nullptr);
    context->RSGetState(&rasterizer);
    context->OMGetBlendState(&blend, blendFactor, &sampleMask);
    context->OMGetRenderTargetsAndUnorderedAccessViews(targets.size(), targets.data(), &depth, 0, unorderedSlots,
                                                       unordered.data());
    const auto ownedTargets = Owned(targets);
    const auto ownedUnordered = Owned(unordered);
    context->GetPredication(&predicate, &predicateValue);
    const bool views = AnyOf(ownedTargets) || AnyOf(ownedUnordered);
    return viewportCount > 0 || rasterizer || blend || sampleMask != D3D11_DEFAULT_SAMPLE_MASK || views || depth ||
           predicate ||
           AnyBound<ID3D11UnorderedAccessView, D3D11_1_UAV_SLOT_COUNT>(
               context, &ID3D11DeviceContext::CSGetUnorderedAccessViews, unorderedSlots);
}

}  // namespace

bool IsPipelineIdle(ID3D11DeviceContext* context) {
    return !HasShaders(context) && !HasInputs(context) && !HasShaderResources(context) && !HasOutputs(context);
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

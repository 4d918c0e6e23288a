#include "gpu/shaderlib/D3D11Shader.h"

#include <cfloat>
#include <iterator>

#include "core/log/Trace.h"
#include "gpu/shaderlib/D3DShaderRendererBase.h"
#include "gpu/shaderlib/IdlePipeline.h"
#include "gpu/shaderlib/ShaderSupport.h"

namespace ShaderLib {
namespace {

using tev::gfx::Refuse;

constexpr char kInitName[] = "ShaderLib::D3D11Shader::Init";

struct ColorSpaceConstants {
    explicit ColorSpaceConstants(uint32_t colorSpace) : code(colorSpace <= 2 ? colorSpace + 1 : 1) {}

    uint32_t code;
    uint32_t flag = 0;
    uint32_t padding[2] = {};
};

}  // namespace

D3D11Shader::PipelineScope::PipelineScope(D3D11Shader& effect, ID3D11DeviceContext* context, Way onImmediate)
    : effect_(effect), context_(context), way_(onImmediate) {
    if (context_->GetType() == D3D11_DEVICE_CONTEXT_DEFERRED)
        way_ = Way::Recorded;
    else if (way_ == Way::Borrowed && !IsPipelineIdle(context_))
        way_ = Way::Swapped;

    if (way_ == Way::Swapped)
        effect_.immediate1_->SwapDeviceContextState(effect_.state_.Get(), &callerState_);
    else
        effect_.BindPipeline(context_);
    // Even in the private state: presenting a flip swap chain unbinds its back buffer.
    if (effect_.renderTarget_)
        context_->OMSetRenderTargets(1, effect_.renderTarget_.GetAddressOf(), nullptr);
}

D3D11Shader::PipelineScope::~PipelineScope() {
    if (way_ == Way::Swapped)
        effect_.immediate1_->SwapDeviceContextState(callerState_.Get(), nullptr);
    else if (way_ == Way::Borrowed)
        MakePipelineIdle(context_);
    else
        effect_.UnbindDestination(context_);
}

D3D11Shader::D3D11Shader(ID3D11Texture2D* destination, uint32_t colorSpace)
    : destination_(destination), colorSpace_(colorSpace) {
    if (!destination_)
        return;
    destination_->GetDesc(&destinationDesc_);
    destination_->GetDevice(&device_);
    device_->GetImmediateContext(&immediate_);
}

D3D11Shader::~D3D11Shader() {
    D3D11Shader::Release();
}

// Direct3D destroys an object only once it is bound nowhere and the context has been flushed.
void D3D11Shader::Release() {
    if (IsReady()) {
        const PipelineScope pipeline(*this, immediate_.Get());
        immediate_->ClearState();
    }
    state_.Reset();
    renderTarget_.Reset();
    destination_.Reset();
    sampler_.Reset();
    vertexShader_.Reset();
    pixelShader_.Reset();
    computeShader_.Reset();
    colorSpaceBuffer_.Reset();
    colorSpace_ = 0;
    if (immediate_)
        immediate_->Flush();
    immediate1_.Reset();
    immediate_.Reset();
    device_.Reset();
}

bool D3D11Shader::SetColorSpace(uint32_t colorSpace) {
    if (colorSpace == colorSpace_)
        return true;
    if (!IsReady())
        return false;
    const ColorSpaceConstants constants(colorSpace);
    const HRESULT result = Overwrite(immediate_.Get(), colorSpaceBuffer_.Get(), &constants, sizeof(constants));
    if (FAILED(result)) {
        TRACE_ERROR("ShaderLib::D3D11Shader::SetColorSpace", result);
        return false;
    }
    colorSpace_ = colorSpace;
    return true;
}

bool D3D11Shader::HasDestination(const char* function) const {
    return destination_ || Refuse("%s: destination texture is not available", function);
}

bool D3D11Shader::InitPipeline(const Program& program, D3DShaderRendererBase* renderer) {
    if (!immediate_)
        return Refuse("%s: invalid resources", kInitName);
    if (!program.pixel.empty() &&
        CallFailed(kInitName, device_->CreateRenderTargetView(destination_.Get(), nullptr, &renderTarget_),
                   "CreateRenderTargetView"))
        return false;
    if (!CreateShaders(program))
        return false;
    if (renderer && !renderer->Init(device_.Get(), program.vertex))
        return Refuse("%s: D3DShaderRendererBase::Init failed", kInitName);
    if (renderer && !renderer->SetViewportSize(destinationDesc_.Width, destinationDesc_.Height))
        return Refuse("%s: D3DShaderRendererBase::SetViewportSize failed", kInitName);
    return CreateSampler() && CreateColorSpaceBuffer() && CreateState();
}

bool D3D11Shader::CreateShaders(const Program& program) {
    const auto create = [&](auto method, Bytecode code, auto& shader, const char* call) {
        return code.empty() ||
               !CallFailed(kInitName, (device_.Get()->*method)(code.data(), code.size(), nullptr, &shader), call);
    };
    return create(&ID3D11Device::CreatePixelShader, program.pixel, pixelShader_, "CreatePixelShader") &&
           create(&ID3D11Device::CreateVertexShader, program.vertex, vertexShader_, "CreateVertexShader") &&
           create(&ID3D11Device::CreateComputeShader, program.compute, computeShader_, "CreateComputeShader");
}

bool D3D11Shader::CreateSampler() {
    const D3D11_SAMPLER_DESC desc = {.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR,
                                     .AddressU = D3D11_TEXTURE_ADDRESS_CLAMP,
                                     .AddressV = D3D11_TEXTURE_ADDRESS_CLAMP,
                                     .AddressW = D3D11_TEXTURE_ADDRESS_CLAMP,
                                     .MaxAnisotropy = 1,
                                     .ComparisonFunc = D3D11_COMPARISON_NEVER,
                                     .MinLOD = -FLT_MAX,
                                     .MaxLOD = FLT_MAX};
    return !CallFailed(kInitName, device_->CreateSamplerState(&desc, &sampler_), "CreateSamplerState");
}

bool D3D11Shader::CreateColorSpaceBuffer() {
    const HRESULT result =
        CreateConstantBuffer(device_.Get(), D3D11_USAGE_DYNAMIC, ColorSpaceConstants(colorSpace_), colorSpaceBuffer_);
    return !CallFailed("ShaderLib::D3D11Shader::CreateColorSpaceBuffer", result, "CreateBuffer");
}

bool D3D11Shader::CreateState() {
    constexpr char kName[] = "ShaderLib::D3D11Shader::CreateState";
    constexpr D3D_FEATURE_LEVEL kLevels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0};
    ComPtr<ID3D11Device1> device1;
    if (CallFailed(kName, device_.As(&device1), "QueryInterface(ID3D11Device1)") ||
        CallFailed(kName, immediate_.As(&immediate1_), "QueryInterface(ID3D11DeviceContext1)"))
        return false;
    const HRESULT result = device1->CreateDeviceContextState(0, kLevels, std::size(kLevels), D3D11_SDK_VERSION,
                                                             __uuidof(ID3D11Device1), nullptr, &state_);
    if (CallFailed(kName, result, "CreateDeviceContextState"))
        return false;

    const PipelineScope pipeline(*this, immediate_.Get());
    // No shader reads this, so it is not bound again outside the private state.
    immediate_->PSSetConstantBuffers(0, 1, colorSpaceBuffer_.GetAddressOf());
    BindPipeline(immediate_.Get());
    return true;
}

void D3D11Shader::BindPipeline(ID3D11DeviceContext* context) {
    if (vertexShader_)
        context->VSSetShader(vertexShader_.Get(), nullptr, 0);
    if (pixelShader_)
        context->PSSetShader(pixelShader_.Get(), nullptr, 0);
    if (computeShader_)
        context->CSSetShader(computeShader_.Get(), nullptr, 0);
    BindResources(context);
}

void D3D11Shader::UnbindDestination(ID3D11DeviceContext* context) {
    ID3D11UnorderedAccessView* const none = nullptr;
    if (computeShader_)
        context->CSSetUnorderedAccessViews(0, 1, &none, nullptr);
    else
        context->OMSetRenderTargets(0, nullptr, nullptr);
}

}  // namespace ShaderLib

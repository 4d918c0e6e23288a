#include "gpu/shaderlib/AlphaBlend.h"

#include "core/Rect.h"
#include "gpu/Textures.h"
#include "gpu/shaderlib/ShaderSupport.h"

namespace ShaderLib {
namespace {

using namespace tev::gfx;

constexpr char kInitName[] = "ShaderLib::AlphaBlend::Init";
constexpr UINT kBlendBindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS;
constexpr int32_t kThreadGroupSide = 16;  // as the shader declares it

struct BlendRect {
    POINT srcOffset;
    POINT dstOffset;
    SIZE size;
    uint32_t padding[2];
};

void CopyInPlace(ID3D11DeviceContext* context, ID3D11Texture2D* to, ID3D11Texture2D* from, const RECT& area) {
    const D3D11_BOX box = {static_cast<UINT>(area.left),  static_cast<UINT>(area.top),    0,
                           static_cast<UINT>(area.right), static_cast<UINT>(area.bottom), 1};
    context->CopySubresourceRegion(to, 0, box.left, box.top, 0, from, 0, &box);
}

}  // namespace

bool AlphaBlend::Init() {
    if (!HasDestination(kInitName) || !CreateBlendTexture())
        return false;
    if (CallFailed(kInitName, CreateConstantBuffer(device_.Get(), D3D11_USAGE_DYNAMIC, BlendRect{}, blendRectBuffer_),
                   "ID3D11Device::CreateBuffer"))
        return false;
    const D3D11_UNORDERED_ACCESS_VIEW_DESC view = {destinationDesc_.Format, D3D11_UAV_DIMENSION_TEXTURE2D};
    if (CallFailed(kInitName, device_->CreateUnorderedAccessView(blendTexture_.Get(), &view, &blendView_),
                   "ID3D11Device::CreateUnorderedAccessView"))
        return false;
    return InitPipeline({.compute = kAlphaBlendCs});
}

void AlphaBlend::Release() {
    blendView_.Reset();
    blendRectBuffer_.Reset();
    blendTexture_.Reset();
    D3D11Shader::Release();
}

bool AlphaBlend::CreateBlendTexture() {
    if ((destinationDesc_.BindFlags & kBlendBindFlags) == kBlendBindFlags) {
        blendTexture_ = destination_;
        return true;
    }
    LogInfo("%s: Temporary texture required %d x %d.", kInitName, destinationDesc_.Width, destinationDesc_.Height);
    D3D11_TEXTURE2D_DESC desc = destinationDesc_;
    desc.BindFlags = kBlendBindFlags;
    desc.CPUAccessFlags = 0;
    desc.MiscFlags = 0;  // nobody shares it, and some of these flags demand a render target
    return !CallFailed(kInitName, CreateCheckedTexture2D(*device_.Get(), desc, &blendTexture_),
                       "ID3D11Device::CreateTexture2D");
}

bool AlphaBlend::Render(ID3D11DeviceContext* context, ID3D11Texture2D* source, const RECT& sourceRect,
                        const RECT& destinationRect) {
    constexpr char kName[] = "ShaderLib::AlphaBlend::Render";
    if (!context || !source || !IsReady())
        return false;
    D3D11_TEXTURE2D_DESC sourceDesc;
    source->GetDesc(&sourceDesc);
    RECT to = destinationRect;
    RECT from = RectFromPositionSize(sourceRect.left, sourceRect.top, Width(to), Height(to));
    if (!ClipTogether(RectFromSize(destinationDesc_.Width, destinationDesc_.Height), to, from) ||
        !ClipTogether(RectFromSize(sourceDesc.Width, sourceDesc.Height), from, to))
        return true;

    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc = {sourceDesc.Format, D3D11_SRV_DIMENSION_TEXTURE2D};
    viewDesc.Texture2D = {.MostDetailedMip = 0, .MipLevels = 1};
    ComPtr<ID3D11ShaderResourceView> view;
    if (CallFailed(kName, device_->CreateShaderResourceView(source, &viewDesc, &view),
                   "ID3D11Device::CreateShaderResourceView"))
        return false;
    const BlendRect constants = {{from.left, from.top}, {to.left, to.top}, {Width(to), Height(to)}};
    if (CallFailed(kName, Overwrite(context, blendRectBuffer_.Get(), &constants, sizeof(constants)),
                   "ID3D11DeviceContext::Map"))
        return false;

    const bool usesTemporary = blendTexture_.Get() != destination_.Get();
    if (usesTemporary)
        CopyInPlace(context, blendTexture_.Get(), destination_.Get(), to);
    Dispatch(context, view.Get(), to);
    if (usesTemporary)
        CopyInPlace(context, destination_.Get(), blendTexture_.Get(), to);
    return true;
}

void AlphaBlend::Dispatch(ID3D11DeviceContext* context, ID3D11ShaderResourceView* source, const RECT& area) {
    const auto groups = [](int32_t pixels) { return (pixels + kThreadGroupSide - 1) / kThreadGroupSide; };
    ID3D11ShaderResourceView* const none = nullptr;
    const PipelineScope pipeline(*this, context);
    context->CSSetShaderResources(0, 1, &source);
    context->Dispatch(groups(Width(area)), groups(Height(area)), 1);
    context->CSSetShaderResources(0, 1, &none);
}

void AlphaBlend::BindResources(ID3D11DeviceContext* context) {
    context->CSSetConstantBuffers(0, 1, blendRectBuffer_.GetAddressOf());
    context->CSSetUnorderedAccessViews(0, 1, blendView_.GetAddressOf(), nullptr);
}

}  // namespace ShaderLib

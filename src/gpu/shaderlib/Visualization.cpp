#include "gpu/shaderlib/Visualization.h"

#include "gpu/shaderlib/ShaderSupport.h"

namespace ShaderLib {

using tev::gfx::Refuse;

bool Visualization::Init() {
    return InitPipeline({.vertex = kVisualizationVs, .pixel = kVisualizationPs}, &lines_);
}

void Visualization::Release() {
    lines_ = VisualizationRenderer();
    context_.Reset();
    D3D11Shader::Release();
}

bool Visualization::Render(ID3D11RenderTargetView* target, std::span<const VertexWithColor> lines) {
    if (!target || !IsReady())
        return Refuse("%s: Invalid parameter", "ShaderLib::Visualization::Render");
    if (!SetViewPortSize(target))
        return false;
    shifted_.assign(lines.begin(), lines.end());
    for (VertexWithColor& vertex : shifted_) {
        vertex.x += 0.5f;
        vertex.y += 1.0f;
    }

    const PipelineScope pipeline(*this, context_.Get());
    lines_.BindBuffers(context_.Get());
    context_->OMSetRenderTargets(1, &target, nullptr);
    const bool drawn = lines_.Draw(context_.Get(), shifted_);
    context_->OMSetRenderTargets(0, nullptr, nullptr);
    return drawn;
}

bool Visualization::SetViewPortSize(ID3D11RenderTargetView* target) {
    constexpr char kName[] = "ShaderLib::Visualization::SetViewPortSize";
    ComPtr<ID3D11Resource> resource;
    target->GetResource(&resource);
    if (!resource)
        return Refuse("%s: ID3D11RenderTargetView::GetResource failed", kName);
    ComPtr<ID3D11Texture2D> texture;
    if (CallFailed(kName, resource.As(&texture), "ID3D11Texture2D::QueryInterface"))
        return false;
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    return lines_.HasViewportSize(desc.Width, desc.Height) || lines_.SetViewportSize(desc.Width, desc.Height) ||
           Refuse("%s: D3DShaderRendererBase::SetViewportSize failed", kName);
}

}  // namespace ShaderLib

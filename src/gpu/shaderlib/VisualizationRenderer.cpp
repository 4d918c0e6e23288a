#include "gpu/shaderlib/VisualizationRenderer.h"

#include <cstddef>

namespace ShaderLib {
namespace {

constexpr D3D11_INPUT_ELEMENT_DESC kElements[] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT},
    {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, offsetof(VertexWithColor, red)}};

}  // namespace

VisualizationRenderer::VisualizationRenderer()
    : D3DShaderRenderer({"ShaderLib::VisualizationRenderer::Init", "ShaderLib::VisualizationRenderer::SetViewportSize",
                         kElements, D3D11_PRIMITIVE_TOPOLOGY_LINELIST}) {}

bool VisualizationRenderer::Draw(ID3D11DeviceContext* context, std::span<const VertexWithColor> lines) {
    return DrawVertices(*this, context, lines);
}

std::shared_ptr<VisualizationRenderer> CreateVisualizationRenderer() {
    return std::make_shared<VisualizationRenderer>();
}

}  // namespace ShaderLib

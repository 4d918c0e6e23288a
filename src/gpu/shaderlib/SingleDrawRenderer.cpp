#include "gpu/shaderlib/SingleDrawRenderer.h"

namespace ShaderLib {
namespace {

constexpr D3D11_INPUT_ELEMENT_DESC kElements[] = {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT}};

}  // namespace

std::array<Vertex, 6> RectsToTriangles(const RECT& rect) {
    const auto left = static_cast<float>(rect.left);
    const auto top = static_cast<float>(rect.top);
    const auto right = static_cast<float>(rect.right);
    const auto bottom = static_cast<float>(rect.bottom);
    return {{{left, bottom}, {left, top}, {right, bottom}, {left, top}, {right, top}, {right, bottom}}};
}

SingleDrawRenderer::SingleDrawRenderer()
    : D3DShaderRenderer({"ShaderLib::SingleDrawRenderer::Init", "ShaderLib::SingleDrawRenderer::SetViewportSize",
                         kElements, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST}) {}

bool SingleDrawRenderer::Draw(ID3D11DeviceContext* context, const RECT& rect) {
    const std::array<Vertex, 6> triangles = RectsToTriangles(rect);
    return DrawVertices(*this, context, triangles);
}

std::shared_ptr<D3DShaderRendererBase> CreateShaderRenderer() {
    return std::make_shared<SingleDrawRenderer>();
}

}  // namespace ShaderLib

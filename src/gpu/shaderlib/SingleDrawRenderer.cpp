#include "gpu/shaderlib/SingleDrawRenderer.h"

#include <array>

#include "gpu/shaderlib/Vertex.h"

namespace ShaderLib {
namespace {

constexpr D3D11_INPUT_ELEMENT_DESC kElements[] = {{"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT}};

// Clockwise on the screen, since back faces are culled.
std::array<Vertex, 6> RectsToTriangles(const RECT& rect) {
    const auto left = static_cast<float>(rect.left);
    const auto top = static_cast<float>(rect.top);
    const auto right = static_cast<float>(rect.right);
    const auto bottom = static_cast<float>(rect.bottom);
    return {{{left, bottom}, {left, top}, {right, bottom}, {left, top}, {right, top}, {right, bottom}}};
}

}  // namespace

SingleDrawRenderer::SingleDrawRenderer()
    : D3DShaderRenderer({"ShaderLib::SingleDrawRenderer::Init", "ShaderLib::SingleDrawRenderer::SetViewportSize",
                         kElements, sizeof(Vertex), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST}) {}

bool SingleDrawRenderer::Draw(ID3D11DeviceContext* context, const RECT& rect) {
    const auto triangles = RectsToTriangles(rect);
    return DrawVertices(context, triangles.data(), triangles.size());
}

}  // namespace ShaderLib

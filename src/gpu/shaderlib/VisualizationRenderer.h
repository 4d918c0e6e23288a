#pragma once

#include <span>

#include "gpu/shaderlib/D3DShaderRenderer.h"
#include "gpu/shaderlib/Vertex.h"

namespace ShaderLib {

// Draws a line between each pair of vertices.
class VisualizationRenderer final : public D3DShaderRenderer {
public:
    VisualizationRenderer();

    bool Draw(ID3D11DeviceContext* context, std::span<const VertexWithColor> lines);
};

}  // namespace ShaderLib

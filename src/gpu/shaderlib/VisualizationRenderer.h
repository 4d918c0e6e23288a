#pragma once

#include <memory>
#include <span>

#include "gpu/shaderlib/D3DShaderRenderer.h"
#include "gpu/shaderlib/Vertex.h"
#include "gpu/shaderlib/VertexBuffer.h"

namespace ShaderLib {

// Draws a line between each pair of vertices.
class VisualizationRenderer final : public D3DShaderRenderer, private VertexBuffer<VertexWithColor> {
public:
    VisualizationRenderer();

    // Of the interface that the renderers share; a line renderer draws no rectangles, and gives false.
    bool Draw(ID3D11DeviceContext* /*context*/, const RECT& /*rect*/) override { return false; }
    bool Draw(ID3D11DeviceContext* context, std::span<const VertexWithColor> lines);
};

// For a renderer with several owners: an effect holds its own.
std::shared_ptr<VisualizationRenderer> CreateVisualizationRenderer();

}  // namespace ShaderLib

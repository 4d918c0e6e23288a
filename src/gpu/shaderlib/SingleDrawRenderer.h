#pragma once

#include <array>
#include <memory>

#include "gpu/shaderlib/D3DShaderRenderer.h"
#include "gpu/shaderlib/Vertex.h"
#include "gpu/shaderlib/VertexBuffer.h"

namespace ShaderLib {

// Clockwise on the screen, since back faces are culled: (l, b), (l, t), (r, b), then (l, t), (r, t), (r, b).
std::array<Vertex, 6> RectsToTriangles(const RECT& rect);

// Draws a rectangle as two triangles.
class SingleDrawRenderer final : public D3DShaderRenderer, private VertexBuffer<Vertex> {
public:
    SingleDrawRenderer();

    bool Draw(ID3D11DeviceContext* context, const RECT& rect) override;
};

// For a renderer with several owners: an effect holds its own.
std::shared_ptr<D3DShaderRendererBase> CreateShaderRenderer();

}  // namespace ShaderLib

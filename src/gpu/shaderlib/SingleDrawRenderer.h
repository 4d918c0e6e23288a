#pragma once

#include "gpu/shaderlib/D3DShaderRenderer.h"

namespace ShaderLib {

// Draws a rectangle as two triangles.
class SingleDrawRenderer final : public D3DShaderRenderer {
public:
    SingleDrawRenderer();

    bool Draw(ID3D11DeviceContext* context, const RECT& rect);
};

}  // namespace ShaderLib

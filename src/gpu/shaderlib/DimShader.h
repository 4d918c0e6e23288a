#pragma once

#include <cstdint>

#include "gpu/shaderlib/D3D11Shader.h"

namespace ShaderLib {

// Draws a texture over the whole of its destination at a percentage of its brightness, on the immediate context.
class DimShader final : public D3D11Shader {
public:
    DimShader(ID3D11Texture2D* destination, uint16_t percentage)
        : D3D11Shader(destination, 0), percentage_(percentage) {}

    bool Init() override;
    bool Render(ID3D11Texture2D* input);

private:
    void BindResources(ID3D11DeviceContext* context) override;

    const uint16_t percentage_;
    ComPtr<ID3D11Buffer> dimBuffer_;
};

}  // namespace ShaderLib

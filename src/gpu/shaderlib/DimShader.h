#pragma once

#include <cstdint>

#include "gpu/shaderlib/D3D11Shader.h"

namespace ShaderLib {

// Draws a texture over the whole of its destination at a percentage of its brightness.
class DimShader final : public D3D11Shader {
public:
    // Without a context it draws on the immediate one.
    DimShader(ID3D11Texture2D* destination, uint16_t percentage, ID3D11DeviceContext* context = nullptr)
        : D3D11Shader(destination, 0), context_(context ? context : immediate_.Get()), percentage_(percentage) {}

    bool Init() override;
    void Release() override;
    bool Render(ID3D11Texture2D* input);

private:
    void BindResources(ID3D11DeviceContext* context) override;

    ComPtr<ID3D11DeviceContext> context_;
    const uint16_t percentage_;
    ComPtr<ID3D11Buffer> dimBuffer_;
};

}  // namespace ShaderLib

#pragma once

#include "gpu/shaderlib/D3D11Shader.h"
#include "gpu/shaderlib/SingleDrawRenderer.h"
#include "gpu/shaderlib/Vertex.h"

namespace ShaderLib {

// Fills rectangles of its destination with an opaque colour.
class SolidFill final : public D3D11Shader {
public:
    explicit SolidFill(ID3D11Texture2D* destination) : D3D11Shader(destination, kColorSpaceUnset) {}

    bool Init() override;
    void Release() override;
    // On the immediate context or on any deferred one. What lies outside the destination is left out.
    bool Render(ID3D11DeviceContext* context, const RECT& rect, Color color);

private:
    void BindResources(ID3D11DeviceContext* context) override;
    bool SetSolidFillColor(ID3D11DeviceContext* context, Color color);

    SingleDrawRenderer rectangles_;  // made afresh by Release
    ComPtr<ID3D11Buffer> colorBuffer_;
};

}  // namespace ShaderLib

#pragma once

#include "gpu/shaderlib/D3D11Shader.h"

namespace ShaderLib {

// Blends a texture with straight alpha into its destination, which keeps its own alpha.
class AlphaBlend final : public D3D11Shader {
public:
    explicit AlphaBlend(ID3D11Texture2D* destination) : D3D11Shader(destination, 0) {}

    bool Init() override;
    void Release() override;
    // On the immediate context or on any deferred one. Of `sourceRect` only the left and the top count. What lies
    // outside either texture is left out.
    bool Render(ID3D11DeviceContext* context, ID3D11Texture2D* source, const RECT& sourceRect,
                const RECT& destinationRect);

private:
    void BindResources(ID3D11DeviceContext* context) override;
    bool CreateBlendTexture();
    void Dispatch(ID3D11DeviceContext* context, ID3D11ShaderResourceView* source, const RECT& area);

    ComPtr<ID3D11Texture2D> blendTexture_;  // the destination itself, if a compute shader may write to that
    ComPtr<ID3D11UnorderedAccessView> blendView_;
    ComPtr<ID3D11Buffer> blendRectBuffer_;
};

}  // namespace ShaderLib

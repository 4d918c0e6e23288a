#pragma once

#include <span>
#include <vector>

#include "gpu/shaderlib/D3D11Shader.h"
#include "gpu/shaderlib/Vertex.h"
#include "gpu/shaderlib/VisualizationRenderer.h"

namespace ShaderLib {

// Draws coloured lines, one for each pair of vertices.
class Visualization final : public D3D11Shader {
public:
    // Without a context it draws on the immediate one.
    explicit Visualization(ID3D11Texture2D* destination, ID3D11DeviceContext* context = nullptr)
        : D3D11Shader(destination, kColorSpaceUnset), context_(context ? context : immediate_.Get()) {}

    bool Init() override;
    void Release() override;
    bool Render(std::span<const VertexWithColor> lines) { return Render(renderTarget_.Get(), lines); }
    // Into another texture, of any size, to which it keeps no reference.
    bool Render(ID3D11RenderTargetView* target, std::span<const VertexWithColor> lines);

private:
    void BindResources(ID3D11DeviceContext* context) override { lines_.Bind(context); }
    bool SetViewPortSize(ID3D11RenderTargetView* target);

    ComPtr<ID3D11DeviceContext> context_;
    VisualizationRenderer lines_;           // made afresh by Release
    std::vector<VertexWithColor> shifted_;  // kept for its capacity
};

}  // namespace ShaderLib

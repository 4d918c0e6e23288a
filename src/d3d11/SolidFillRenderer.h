#pragma once

#include "d3d11/CommandRenderer.h"

namespace tev::gfx {

// Fills by a clear on the direct queue, or else by a shader.
class SolidFillRenderer final : public CommandRenderer {
public:
    explicit SolidFillRenderer(const CommandRendererParams& params)
        : CommandRenderer(params, LastWriter::SolidFill, D3D12_COMMAND_LIST_TYPE_DIRECT) {}

    // A failure here counts as one of the copy engine, after which the shader fills; so it is always true.
    bool Init() {
        copyEngineFailed_ = HasDirectQueue() && !CreateRenderTargetView();
        return true;
    }
    bool Render(const RECT& rect, ShaderLib::Color color);

private:
    bool HasDirectQueue() const { return UsesD3D12() && queueType_ == D3D12_COMMAND_LIST_TYPE_DIRECT; }
    bool CreateRenderTargetView();
    bool RenderUsingCopyEngine(const RECT& rect, ShaderLib::Color color);

    ComPtr<ID3D12DescriptorHeap> viewHeap_;
    D3D12_CPU_DESCRIPTOR_HANDLE view_ = {};
};

}  // namespace tev::gfx

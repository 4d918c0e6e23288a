#pragma once

#include <memory>

#include "present/targets/DxgiWindowRenderTarget.h"

namespace tev::gfx {

class D3D11Lvb;

// Copies what changed from a Direct3D 11 texture into the window's back buffer. It enters its swap chain in the frame
// buffer's map, and in bypass keeps the window's picture in the LVB texture whenever the buffers go away.
class D3D11WindowRenderTarget final : public DxgiWindowRenderTarget {
public:
    // The source's copy engine and the frame buffer may be null.
    D3D11WindowRenderTarget(const DXGI_SWAP_CHAIN_DESC& desc, ID3D11Device* device, SourceTexture source,
                            std::shared_ptr<D3D11Lvb> lvb, bool bypass);
    ~D3D11WindowRenderTarget() override;

    bool Init(const std::shared_ptr<IWindow>& window) override;
    bool Resize(const PresentGeometry& geometry) override;
    void Terminate() override;
    void SetSourceTexture(const SourceTexture& source) override { source_ = source; }
    RenderResult Present(std::span<const RECT> dirtyRects, const PresentGeometry& geometry) override;

private:
    RenderResult PresentFrame(const char* function, const Frame& frame) override;
    bool ResizeSwapChain(const char* function, SIZE size) override;
    HRESULT FillBackBuffer(const char* function, const Frame& frame);
    RECT BypassedRect() const;
    void LeaveBuffers();
    void EnterBuffers();

    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> context_;
    SourceTexture source_;
    std::shared_ptr<D3D11Lvb> lvb_;
    bool initialised_ = false;
};

}  // namespace tev::gfx

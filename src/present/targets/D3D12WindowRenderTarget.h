#pragma once

#include <dxgi1_4.h>

#include <memory>
#include <optional>
#include <vector>

#include "gpu/copyengine/D3D12CopyEngine.h"
#include "present/targets/DxgiWindowRenderTarget.h"

namespace tev::gfx {

class D3D11Lvb;

// Copies what changed from a copy engine's Direct3D 12 destination into the back buffer of a swap chain on the direct
// queue: on that engine's, or on one of its own when that engine has none.
class D3D12WindowRenderTarget final : public DxgiWindowRenderTarget {
public:
    D3D12WindowRenderTarget(const DXGI_SWAP_CHAIN_DESC& desc, std::shared_ptr<D3D11Lvb> lvb,
                            std::shared_ptr<CopyEngine::D3D12CopyEngine> sourceEngine);
    ~D3D12WindowRenderTarget() override;

    bool Init(const std::shared_ptr<IWindow>& window) override;
    bool Resize(const PresentGeometry& geometry) override;
    void Terminate() override;
    void SetSourceTexture(const SourceTexture& source) override { sourceEngine_ = source.copyEngine; }
    RenderResult Present(std::span<const RECT> dirtyRects, const PresentGeometry& geometry) override;

private:
    RenderResult PresentFrame(const char* function, const Frame& frame) override;
    bool ResizeSwapChain(const char* function, SIZE size) override;
    bool CreateEngine(CopyEngine::D3D12CopyEngineParams params);
    bool QueryAndConfigureBackBuffers();
    void ReleaseBackBuffers();
    HRESULT WaitForSource(const char* function, bool drawnByD3D11);
    HRESULT FillBackBuffer(const char* function, const Frame& frame);
    HRESULT ReleaseSource(bool drawnByD3D11);
    CopyEngine::Direct3D12Queue& Queue() const { return engine_->GetCommandQueue(D3D12_COMMAND_LIST_TYPE_DIRECT); }

    std::shared_ptr<D3D11Lvb> lvb_;
    std::shared_ptr<CopyEngine::D3D12CopyEngine> sourceEngine_;
    std::optional<CopyEngine::D3D12CopyEngine> engine_;
    ComPtr<IDXGISwapChain3> swapChain3_;
    std::vector<ComPtr<ID3D12Resource>> backBuffers_;
    bool sharesQueues_ = false;
    bool initialised_ = false;
};

}  // namespace tev::gfx

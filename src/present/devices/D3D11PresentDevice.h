#pragma once

#include <d3d11.h>

#include <memory>
#include <optional>
#include <vector>

#include "gpu/D3D11Lvb.h"
#include "gpu/copyengine/D3D12CopyEngine.h"
#include "gpu/shaderlib/Visualization.h"
#include "present/devices/D3D11DeviceSelection.h"
#include "present/devices/D3DPresentDevice.h"
#include "present/targets/DxgiSwapChain.h"

namespace tev::gfx {

// The Direct3D 11 renderer's present device. It makes the device that the renderer draws with, the LVB with its frame
// buffer and its copy engine, and shows them through Direct3D 11 or Direct3D 12 swap chains.
class D3D11PresentDevice final : public D3DPresentDevice {
public:
    explicit D3D11PresentDevice(DXGI_FORMAT lvbFormat) : lvbFormat_(lvbFormat) {}
    ~D3D11PresentDevice() override;

    // Clears the context's copy-engine flags when Direct3D 12 turns out to be of no use.
    bool Init(const std::shared_ptr<GfxRenderContext>& context) override;
    void Terminate() override;
    bool UpdateLvbFromHDC() override { return false; }
    bool SetIWindows(IWindows* windows) override;
    // In bypass these two also move the frame buffer's drawing: to the windows, and to the LVB texture.
    void CopyLvbToWindows(const RECT& rect) override;
    void CopyWindowsToLvb(const RECT& rect) override;
    void DisableLVBBypass() override;
    bool CaptureWindow(const _QWPoint& origin, CaptureSize& size, uint8_t* destination) override;
    PixelSize LargestTextureSize() const override { return kLargestTexture; }

    ID3D11Device* GetDevice() const { return gpu_.device.Get(); }
    ID3D11DeviceContext* GetImmediateContext() const { return gpu_.context.Get(); }
    CopyEngine::GpuVendor GetGpuVendor() const { return gpu_.vendor; }
    const std::shared_ptr<D3D11Lvb>& GetLvb() const { return lvb_; }
    // Null unless it works on Direct3D 12.
    const std::shared_ptr<CopyEngine::D3D12CopyEngine>& GetLvbCopyEngine() const { return picture_.copyEngine; }
    bool IsUsingD3D12WindowTarget() const { return usingD3D12Target_; }

    // A texture in the LVB's format that a frame buffer and a copy engine can draw on. Null on failure.
    ComPtr<ID3D11Texture2D> CreateD3D11Texture(const char* function, uint32_t width, uint32_t height) const;

private:
    bool IsOverlayRequired() const override;
    bool PrepareOverlayCopy() override;
    bool RefreshOverlayCopy(std::span<const RECT> rects) override;
    bool DimOverlayCopy(std::span<const RECT> rects) override;
    bool DrawInstrumentation() override;
    bool DrawVisualization() override;
    void ReleaseOverlayResources() override;
    bool ShouldReleaseWindowRenderTargetsOnDimChange() const override { return false; }
    std::unique_ptr<SeamlessRenderTarget> CreateSeamlessRenderTarget(const VornWindowInfo& info,
                                                                     GfxSurface* surface) override;
    void LogSeamlessRenderTargetFailure(const VornWindowInfo& info) const override;
    bool HasSeamlessBackBuffers(const GfxSurface* /*surface*/) const override { return true; }
    std::unique_ptr<WindowRenderTarget> CreateWindowRenderTarget(const std::shared_ptr<IWindow>& window) override;

    bool InitDevice();
    bool InitLvb();
    ComPtr<ID3D11Texture2D> CreateLvbSizedTexture() const;
    // Null on a 10-bit texture, on which Direct2D does not draw.
    ComPtr<ID2D1RenderTarget> CreateD2DRenderTarget(ID3D11Texture2D* texture);
    bool IsFullScreenVideo() const;
    void DisableD3D12();
    bool CreateCopyEngineForLvb();
    void DecideLvbBypass();
    bool MayUseD3D12Target() const;
    const SourceTexture& Source() const { return overlay_.texture && IsOverlayRequired() ? overlay_ : picture_; }
    void UpdateWindowSources();

    std::shared_ptr<CopyEngine::D3D12CopyEngine> CreateCopyEngineForOverlay(ID3D11Texture2D* texture) const;
    bool RefreshOnD3D12(std::span<const RECT> rects);
    bool RefreshWithoutQueues(std::span<const RECT> rects);
    template <class Draw>
    bool DrawOnOverlay(Draw draw);
    bool TransitionOverlayTextureToRTV();
    bool FlushOverlayDraw();

    const DXGI_FORMAT lvbFormat_;
    DXGI_SWAP_CHAIN_DESC swapChainDesc_ = {};
    SelectedD3D11Device gpu_;
    SourceTexture picture_;
    std::shared_ptr<D3D11Lvb> lvb_;
    SourceTexture overlay_;
    std::unique_ptr<ShaderLib::Visualization> visualization_;
    std::vector<ShaderLib::VertexWithColor> vertices_;  // kept for its capacity
    bool debug_ = false;
    bool d3d12TargetsAllowed_ = true;
    bool usingD3D12Target_ = false;
};

}  // namespace tev::gfx

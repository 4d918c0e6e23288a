#pragma once

#include <memory>
#include <vector>

#include "present/targets/SeamlessRenderTarget.h"
#include "present/targets/WindowRenderTarget.h"

namespace ShaderLib {
class DimShader;
}

namespace tev::gfx {

class D3D11Lvb;
class WindowComposition;

// Shows one application window through a DXGI swap chain: on a child window that covers it when there is a window set
// to make one, and otherwise on the application window itself.
class D3D11SeamlessRenderTarget final : public SeamlessRenderTarget {
public:
    struct Options {
        std::shared_ptr<D3D11Lvb> lvb = nullptr;  // the frame buffer of the source, if it has one
        std::shared_ptr<IWindows> windows = nullptr;
        bool composition = false;    // shows the picture's alpha, and stretches it while the window is being resized
        uint16_t dimPercentage = 0;  // of a window's own surface; 0 for no dimming
    };

    D3D11SeamlessRenderTarget(const DXGI_SWAP_CHAIN_DESC& desc, ID3D11Device* device, SourceTexture source,
                              Options options);
    ~D3D11SeamlessRenderTarget() override;

    bool Init(const SeamlessTargetDesc& desc) override;
    void Terminate() override;
    bool Resize() override;
    RenderResult Present(std::span<const RECT> dirtyRects) override;
    bool IsWindowSizeInSync() const override;

private:
    SIZE SessionSize() const { return {Width(desc_.info->sessionRect), Height(desc_.info->sessionRect)}; }
    bool RecreateSwapChain(const char* function);
    bool CreateSwapChain();
    bool CreateCompositionSwapChain(HWND window, DXGI_SWAP_CHAIN_DESC1 desc);
    void ReleaseSwapChain();
    bool ResizeSwapChain(const char* function);
    void InitializeDimShader();
    HRESULT HandleResize(bool commitFollows);
    void FillBackBuffer(const char* function, ID3D11Texture2D* backBuffer, const CopyRects& view,
                        std::vector<RECT>& rects);
    HRESULT Flip(const char* function, std::span<const RECT> rects);

    DXGI_SWAP_CHAIN_DESC swapChainDesc_;
    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> context_;
    ComPtr<IDXGIFactory2> factory_;
    SourceTexture source_;
    Options options_;
    std::shared_ptr<IWindow> child_;
    ComPtr<IDXGISwapChain1> swapChain_;
    bool presented_ = false;  // DXGI takes dirty rectangles only after a whole frame
    std::unique_ptr<WindowComposition> composition_;
    std::unique_ptr<ShaderLib::DimShader> dimShader_;
};

}  // namespace tev::gfx

// What every target that presents through DXGI does with its swap chain. Failures are reported under `function`.
#pragma once

#include <d3d11.h>
#include <dxgi1_2.h>

#include <span>

#include "core/Rect.h"
#include "core/util/Handles.h"
#include "gpu/Textures.h"

namespace tev::gfx {

// The pattern that a present device hands to its targets, which take all but the size and the window from it.
DXGI_SWAP_CHAIN_DESC DescribeSwapChain(HWND window, uint32_t width, uint32_t height, DXGI_FORMAT format);
// Asks anew whether the picture is to be protected from screen capture, as ResizeBuffers does.
DXGI_SWAP_CHAIN_DESC1 DescribeSwapChain1(const DXGI_SWAP_CHAIN_DESC& pattern, SIZE size);

// The one way in which swap chains are made, so that none asks DXGI for buffers larger than kLargestTexture: a refusal
// is logged under `function` and answered as DXGI answers a size that it cannot make.
HRESULT MakeSwapChainForHwnd(const char* function, IDXGIFactory2& factory, IUnknown* device, HWND window,
                             const DXGI_SWAP_CHAIN_DESC1& desc, ComPtr<IDXGISwapChain1>& swapChain);
HRESULT MakeSwapChainForComposition(const char* function, IDXGIFactory2& factory, IUnknown* device,
                                    const DXGI_SWAP_CHAIN_DESC1& desc, ComPtr<IDXGISwapChain1>& swapChain);

// HDR10 for a 10-bit picture; a swap chain of any other format keeps the colour space that DXGI gave it. `call` is for
// the report of a failure.
bool SetColorSpaceOfFormat(const char* function, IDXGISwapChain1& swapChain, DXGI_FORMAT format, const char* call);

// Null on failure.
ComPtr<IDXGIFactory2> GetFactory(const char* function, ID3D11Device& device);
// Zero on failure.
SIZE GetBufferSize(IDXGISwapChain1& swapChain);
SIZE GetTextureSize(ID3D11Texture2D& texture);

// No buffer and no view of one may be held, bound or named by recorded work. Refuses a size above kLargestTexture, as
// the two above do, and a side of 0: every caller knows the size that it wants.
HRESULT ResizeBuffers(const char* function, IDXGISwapChain1& swapChain, const DXGI_SWAP_CHAIN_DESC& pattern, SIZE size);
// No rectangles mean the whole buffer.
HRESULT PresentRects(IDXGISwapChain1& swapChain, std::span<const RECT> rects);

// Direct3D 11 destroys objects only once they are unbound and the context is flushed. Until then a released view keeps
// its swap chain from being resized, and a released swap chain keeps its window from taking another.
void DestroyReleasedObjects(ID3D11DeviceContext& context);

}  // namespace tev::gfx

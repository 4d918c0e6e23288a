/*
 * Holds the state of one flip-model swap chain and declares the DXGI calls that act on it.
 * Questions about the device and the current back buffer go straight to the FlipBuffers that it
 * owns, while Present goes through Flip, which also takes dirty rectangles. The description is
 * kept by value, so it does not depend on the caller's structure.
 */
#pragma once

#include <dxgi1_4.h>

#include <memory>
#include <vector>

#include "standins/platform/calls/ComObject.h"
#include "standins/platform/dxgi/FlipBuffers.h"
#include "standins/platform/dxgi/Presentation.h"

namespace standins {

// A flip-model swap chain on Direct3D 11 or on a Direct3D 12 queue.
class SwapChain : public ComObject {
public:
    // Without a window, the swap chain is for composition.
    static HRESULT Create(IUnknown* device, HWND window, DXGI_SWAP_CHAIN_DESC1 desc, IDXGISwapChain1** swapChain);

    SwapChain(HWND window, const DXGI_SWAP_CHAIN_DESC1& desc, std::unique_ptr<FlipBuffers> buffers);

    Presentation& GetPresentation() { return presentation_; }

private:
    static const MethodTable& Methods();

    // A plain Present names no dirty rectangles, so Flip gets an empty span.
    HRESULT Present(UINT interval, UINT flags) { return Flip(interval, flags, {}); }
    HRESULT Present1(UINT interval, UINT flags, const DXGI_PRESENT_PARAMETERS* parameters);
    HRESULT ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format, UINT flags);
    HRESULT GetBuffer(UINT index, REFIID id, void** buffer);
    HRESULT GetDesc(DXGI_SWAP_CHAIN_DESC* desc);
    HRESULT GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc);
    HRESULT GetHwnd(HWND* window);
    HRESULT GetLastPresentCount(UINT* count);
    HRESULT SetColorSpace1(DXGI_COLOR_SPACE_TYPE colorSpace);
    HRESULT GetDevice(REFIID id, void** device) { return buffers_->GetDevice(id, device); }
    UINT GetCurrentBackBufferIndex() { return buffers_->CurrentIndex(); }

    HRESULT Flip(UINT interval, UINT flags, std::span<const RECT> dirtyRects);

    HWND window_;
    DXGI_SWAP_CHAIN_DESC1 desc_;
    std::unique_ptr<FlipBuffers> buffers_;
    // Members are destroyed in reverse order of declaration, so this goes before the buffers above
    // it.
    Presentation presentation_;
    std::vector<RECT> lastChanged_;
};

}  // namespace standins

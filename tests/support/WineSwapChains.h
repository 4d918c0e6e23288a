// Wine's own swap chains, of Direct3D 9 and of DXGI, watched where they are made, resized and presented. Wine's objects
// of one class share one method table, so hooks set through objects of the test's own catch the DLL's calls too.
#pragma once

#include <d3d11.h>
#include <d3d9.h>
#include <dxgi1_2.h>

#include <functional>
#include <mutex>
#include <vector>

#include "core/Rect.h"
#include "core/util/Handles.h"
#include "standins/platform/hooks/MethodHooks.h"

namespace test {

class WineSwapChains {
public:
    // Buffer: the back buffer is asked for, to be drawn into before a present.
    enum class Call { Make, Resize, Buffer, Present };
    // Told of each call before Wine gets it, with the size of the buffers where it makes or resizes them, and the
    // window of the swap chain where the call names one. It runs on the caller's thread.
    using Listener = std::function<void(Call call, tev::gfx::PixelSize size, HWND window)>;

    WineSwapChains();
    WineSwapChains(const WineSwapChains&) = delete;
    WineSwapChains& operator=(const WineSwapChains&) = delete;
    ~WineSwapChains();

    // One at a time; none after this object has gone.
    void Listen(Listener listener);

    // What Wine's devices say of themselves.
    tev::gfx::PixelSize Direct3D9Largest() const { return direct3D9Largest_; }
    D3D_FEATURE_LEVEL Direct3D11Level() const { return direct3D11Level_; }

private:
    static void Tell(Call call, tev::gfx::PixelSize size, HWND window);

    static HRESULT CreateAdditional(IDirect3DDevice9Ex* self, D3DPRESENT_PARAMETERS* parameters,
                                    IDirect3DSwapChain9** swapChain);
    static HRESULT PresentD3D9(IDirect3DSwapChain9* self, const RECT* source, const RECT* destination, HWND window,
                               const RGNDATA* dirty, DWORD flags);
    static HRESULT CreateForHwnd(IDXGIFactory2* self, IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                 const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullScreen, IDXGIOutput* output,
                                 IDXGISwapChain1** swapChain);
    static HRESULT GetBackBuffer(IDirect3DSwapChain9* self, UINT index, D3DBACKBUFFER_TYPE type,
                                 IDirect3DSurface9** buffer);
    static HRESULT GetBuffer(IDXGISwapChain1* self, UINT index, REFIID iid, void** buffer);
    static HRESULT Resize(IDXGISwapChain1* self, UINT count, UINT width, UINT height, DXGI_FORMAT format, UINT flags);
    static HRESULT Present1(IDXGISwapChain1* self, UINT interval, UINT flags, const DXGI_PRESENT_PARAMETERS* rects);

    static inline std::mutex mutex_;
    static inline Listener listener_;
    static inline decltype(&CreateAdditional) realCreateAdditional_;
    static inline decltype(&PresentD3D9) realPresentD3D9_;
    static inline decltype(&CreateForHwnd) realCreateForHwnd_;
    static inline decltype(&Resize) realResize_;
    static inline decltype(&GetBackBuffer) realGetBackBuffer_;
    static inline decltype(&GetBuffer) realGetBuffer_;
    static inline decltype(&Present1) realPresent1_;

    tev::gfx::UniqueHandleOf<HWND, DestroyWindow> window_;
    tev::gfx::PixelSize direct3D9Largest_;
    D3D_FEATURE_LEVEL direct3D11Level_ = {};
    standins::MethodHooks hooks_;
};

}  // namespace test

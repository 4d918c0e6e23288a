// Wine's own swap chains, of Direct3D 9 and of DXGI, watched where they are made, resized and presented, and its
// textures where they are made. Wine's objects of one class share one method table, so hooks set through objects of
// the test's own catch the DLL's calls too.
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

    enum class Api { Direct3D9, Direct3D11 };
    // Told of the size of each texture and render target that a device is asked for, and of each Direct3D 9 device's
    // own back buffer, before Wine gets the call. It runs on the caller's thread.
    using TextureListener = std::function<void(Api api, tev::gfx::PixelSize size)>;

    // One of each at a time; none after this object has gone.
    void Listen(Listener listener);
    void ListenToTextures(TextureListener listener);

    // What Wine's devices say of themselves.
    tev::gfx::PixelSize Direct3D9Largest() const { return direct3D9Largest_; }
    D3D_FEATURE_LEVEL Direct3D11Level() const { return direct3D11Level_; }
    // The largest texture at that level.
    tev::gfx::PixelSize Direct3D11Largest() const;

private:
    template <class Function, class... Args>
    static void TellTo(const Function& kept, Args... args);
    static void Tell(Call call, tev::gfx::PixelSize size, HWND window);
    static void TellTexture(Api api, tev::gfx::PixelSize size);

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
    static HRESULT CreateDevice9(IDirect3D9Ex* self, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                                 D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* mode,
                                 IDirect3DDevice9Ex** device);
    static HRESULT CreateTexture9(IDirect3DDevice9Ex* self, UINT width, UINT height, UINT levels, DWORD usage,
                                  D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared);
    static HRESULT CreateRenderTarget9(IDirect3DDevice9Ex* self, UINT width, UINT height, D3DFORMAT format,
                                       D3DMULTISAMPLE_TYPE samples, DWORD quality, BOOL lockable,
                                       IDirect3DSurface9** surface, HANDLE* shared);
    static HRESULT CreateTexture11(ID3D11Device* self, const D3D11_TEXTURE2D_DESC* desc,
                                   const D3D11_SUBRESOURCE_DATA* data, ID3D11Texture2D** texture);

    static inline std::mutex mutex_;
    static inline Listener listener_;
    static inline TextureListener textureListener_;
    static inline decltype(&CreateAdditional) realCreateAdditional_;
    static inline decltype(&PresentD3D9) realPresentD3D9_;
    static inline decltype(&CreateForHwnd) realCreateForHwnd_;
    static inline decltype(&Resize) realResize_;
    static inline decltype(&GetBackBuffer) realGetBackBuffer_;
    static inline decltype(&GetBuffer) realGetBuffer_;
    static inline decltype(&Present1) realPresent1_;
    static inline decltype(&CreateDevice9) realCreateDevice9_;
    static inline decltype(&CreateTexture9) realCreateTexture9_;
    static inline decltype(&CreateRenderTarget9) realCreateRenderTarget9_;
    static inline decltype(&CreateTexture11) realCreateTexture11_;

    tev::gfx::UniqueHandleOf<HWND, DestroyWindow> window_;
    tev::gfx::PixelSize direct3D9Largest_;
    D3D_FEATURE_LEVEL direct3D11Level_ = {};
    standins::MethodHooks hooks_;
};

}  // namespace test

// Wine's own Direct3D 9, DXGI and Direct3D 11: its swap chains watched where they are made, resized and presented, and
// its devices and textures where they are made. Wine's objects of one class share one method table, so hooks set
// through objects of the test's own catch the DLL's calls too.
//
// Wine takes a size that no swap chain, texture or window can have with success, and then hangs or loses its X server:
// so such a size is refused here, with the failure that Windows gives, before Wine gets it, and fails the test that
// made it. Of windows, only the DLL's own are checked: a test makes larger ones on purpose.
#pragma once

#include <d3d11.h>
#include <d3d9.h>
#include <dxgi1_2.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>

#include "core/Rect.h"
#include "core/util/Handles.h"
#include "standins/platform/hooks/ExportHook.h"
#include "standins/platform/hooks/MethodHooks.h"

namespace test {

inline tev::gfx::PixelSize Smaller(tev::gfx::PixelSize a, tev::gfx::PixelSize b) {
    return {std::min(a.width, b.width), std::min(a.height, b.height)};
}

class WineHooks {
public:
    // Buffer: the back buffer is asked for, to be drawn into before a present.
    enum class Call { Make, Resize, Buffer, Present };
    // Told of each call on a swap chain before Wine gets it, with the size of the buffers where it makes or resizes
    // them, and the window of the swap chain where the call names one. It runs on the caller's thread.
    using Listener = std::function<void(Call call, tev::gfx::PixelSize size, HWND window)>;

    enum class Api { Direct3D9, Direct3D11 };
    // Told of the size of each texture and render target that a device is asked for, and of each Direct3D 9 device's
    // own back buffer, before Wine gets the call. It runs on the caller's thread.
    using TextureListener = std::function<void(Api api, tev::gfx::PixelSize size)>;

    WineHooks();
    WineHooks(const WineHooks&) = delete;
    WineHooks& operator=(const WineHooks&) = delete;
    ~WineHooks();

    // One of each at a time; none after this object has gone.
    void Listen(Listener listener);
    void ListenToTextures(TextureListener listener);

    // The largest window that the DLL may ask for, at most the largest that any window can be: a test lowers it to what
    // its present device can show, where plain Wine hangs as the DLL resizes a window of a Direct3D 9 device.
    static void LimitWindows(tev::gfx::PixelSize largest);

    // The largest texture, and so the largest back buffer, as Wine's devices tell it.
    tev::gfx::PixelSize Direct3D9Largest() const { return direct3D9Largest_; }
    tev::gfx::PixelSize Direct3D11Largest() const { return direct3D11Largest_; }

private:
    void HookDirect3D9();
    void HookDxgi();
    void HookWindows();

    template <class Function, class... Args>
    static void TellTo(const Function& kept, Args... args);
    static void Tell(Call call, tev::gfx::PixelSize size, HWND window);
    static void TellTexture(Api api, tev::gfx::PixelSize size);
    // Whether Wine may be asked for `size`; if not, the test fails, naming `what`.
    static bool Holds(Api api, tev::gfx::PixelSize size, const char* what);
    // The same, for buffers of a window, whose side of 0 stands for that of its client area.
    static bool HoldsBuffers(Api api, tev::gfx::PixelSize size, HWND window, const char* what);
    // The same, for a window that the code at `caller` makes or sizes.
    static bool WindowHolds(void* caller, int width, int height);
    // Whether a device may be made on the window: Wine sizes what the device draws on from the window.
    static bool DeviceWindowHolds(HWND window);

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
    static HWND WINAPI MakeWindow(DWORD exStyle, LPCSTR className, LPCSTR name, DWORD style, int x, int y, int width,
                                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
    static BOOL WINAPI PlaceWindow(HWND window, HWND after, int x, int y, int width, int height, UINT flags);

    static inline std::mutex mutex_;
    static inline Listener listener_;
    static inline TextureListener textureListener_;
    static inline tev::gfx::PixelSize direct3D9Largest_;
    static inline tev::gfx::PixelSize direct3D11Largest_;
    static inline tev::gfx::PixelSize windowLargest_;
    // What the hook replaced.
    template <auto hook>
    static inline decltype(hook) real_;

    tev::gfx::UniqueHandleOf<HWND, DestroyWindow> window_;
    standins::MethodHooks hooks_;
    std::unique_ptr<standins::ExportHook> createWindowHook_;
    std::unique_ptr<standins::ExportHook> setWindowPosHook_;
};

}  // namespace test

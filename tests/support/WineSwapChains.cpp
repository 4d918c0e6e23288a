/*
 * Replaces entries in the method tables of Wine's Direct3D 9, DXGI and Direct3D 11 objects, so
 * that calls to make, resize, present or draw into swap chains and to make textures first reach a
 * listener and then go on to Wine unchanged. The constructor makes a throwaway device of each kind
 * to reach the tables and notes the texture limits. Each hook is a static function that gets only
 * the COM object as `self`, so the listeners and the replaced functions are static too, and two
 * objects alive at once would share them. One mutex guards both listeners.
 */
#include "tests/support/WineSwapChains.h"

#include <utility>

#include "tests/support/RealD3D9.h"

namespace test {

using tev::gfx::PixelSize;

namespace {

// The structure starts zeroed, so a failed call gives a null window. Neither WindowOf goes through
// a hooked method, so hooks can call them without being entered again.
HWND WindowOf(IDirect3DSwapChain9& swapChain) {
    D3DPRESENT_PARAMETERS parameters = {};
    swapChain.GetPresentParameters(&parameters);
    return parameters.hDeviceWindow;
}

HWND WindowOf(IDXGISwapChain1& swapChain) {
    HWND window = nullptr;
    swapChain.GetHwnd(&window);
    return window;
}

}  // namespace

// The window lacks WS_VISIBLE and is never shown; it only gives the DXGI swap chain below
// something to belong to. DestroyWindow works only on the thread that made the window, so
// construct and destroy this object on one thread.
WineSwapChains::WineSwapChains()
    : window_(CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr)) {
    const RealD3D9 d3d9;
    D3DCAPS9 caps = {};
    Require(d3d9.device->GetDeviceCaps(&caps));
    direct3D9Largest_ = {caps.MaxTextureWidth, caps.MaxTextureHeight};
    // Every device has a swap chain at index 0, so none has to be created to reach the method
    // table.
    ComPtr<IDirect3DSwapChain9> implicit;
    Require(d3d9.device->GetSwapChain(0, &implicit));
    hooks_.Replace(d3d9.device.Get(), &IDirect3DDevice9Ex::CreateAdditionalSwapChain, &CreateAdditional,
                   &realCreateAdditional_);
    hooks_.Replace(implicit.Get(), &IDirect3DSwapChain9::Present, &PresentD3D9, &realPresentD3D9_);
    hooks_.Replace(implicit.Get(), &IDirect3DSwapChain9::GetBackBuffer, &GetBackBuffer, &realGetBackBuffer_);
    // GetDirect3D gives the plain interface, while CreateDeviceEx belongs to the Ex one, hence the
    // second pointer.
    ComPtr<IDirect3D9> direct3D;
    ComPtr<IDirect3D9Ex> direct3DEx;
    Require(d3d9.device->GetDirect3D(&direct3D));
    Require(direct3D.As(&direct3DEx));
    hooks_.Replace(direct3DEx.Get(), &IDirect3D9Ex::CreateDeviceEx, &CreateDevice9, &realCreateDevice9_);
    hooks_.Replace(d3d9.device.Get(), &IDirect3DDevice9Ex::CreateTexture, &CreateTexture9, &realCreateTexture9_);
    hooks_.Replace(d3d9.device.Get(), &IDirect3DDevice9Ex::CreateRenderTarget, &CreateRenderTarget9,
                   &realCreateRenderTarget9_);

    ComPtr<ID3D11Device> device;
    Require(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device,
                              &direct3D11Level_, nullptr));
    // The factory is reached from the device through its adapter, so that it is the one the device
    // belongs to, as a swap chain on that device needs.
    ComPtr<IDXGIDevice> dxgiDevice;
    ComPtr<IDXGIAdapter> adapter;
    ComPtr<IDXGIFactory2> factory;
    Require(device.As(&dxgiDevice));
    Require(dxgiDevice->GetAdapter(&adapter));
    Require(adapter->GetParent(IID_PPV_ARGS(&factory)));
    // The flip model takes no fewer than two buffers and no multisampling.
    const DXGI_SWAP_CHAIN_DESC1 desc = {.Width = 64,
                                        .Height = 64,
                                        .Format = DXGI_FORMAT_B8G8R8A8_UNORM,
                                        .SampleDesc = {1, 0},
                                        .BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT,
                                        .BufferCount = 2,
                                        .SwapEffect = DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL};
    ComPtr<IDXGISwapChain1> swapChain;
    // Made before the next line hooks this very method, so the call goes straight to Wine.
    Require(factory->CreateSwapChainForHwnd(device.Get(), window_.get(), &desc, nullptr, nullptr, &swapChain));
    hooks_.Replace(factory.Get(), &IDXGIFactory2::CreateSwapChainForHwnd, &CreateForHwnd, &realCreateForHwnd_);
    hooks_.Replace(swapChain.Get(), &IDXGISwapChain1::ResizeBuffers, &Resize, &realResize_);
    hooks_.Replace(swapChain.Get(), &IDXGISwapChain1::Present1, &Present1, &realPresent1_);
    hooks_.Replace(swapChain.Get(), &IDXGISwapChain1::GetBuffer, &GetBuffer, &realGetBuffer_);
    hooks_.Replace(device.Get(), &ID3D11Device::CreateTexture2D, &CreateTexture11, &realCreateTexture11_);
}

WineSwapChains::~WineSwapChains() {
    // The hooks go first, so that later calls bypass this class; a call already inside a hook
    // finds either its listener or an empty one, which TellTo skips.
    hooks_.Restore();
    Listen({});
    ListenToTextures({});
}

// An empty listener ends the listening. The old one is destroyed under the lock, so destructors of
// what it captured must not call Listen or ListenToTextures.
void WineSwapChains::Listen(Listener listener) {
    const std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

// As Direct3D 11 fixes the largest side of a texture at each feature level.
PixelSize WineSwapChains::Direct3D11Largest() const {
    // Feature levels rise in value, so the first match from the top decides: level 10_1 fails the
    // first test, passes the second and gives 8192, while 9_1 and 9_2 fall through to 2048.
    const uint32_t side = direct3D11Level_ >= D3D_FEATURE_LEVEL_11_0   ? D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION
                          : direct3D11Level_ >= D3D_FEATURE_LEVEL_10_0 ? D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION
                          : direct3D11Level_ >= D3D_FEATURE_LEVEL_9_3  ? 4096
                                                                       : 2048;
    return {side, side};
}

void WineSwapChains::ListenToTextures(TextureListener listener) {
    const std::lock_guard lock(mutex_);
    textureListener_ = std::move(listener);
}

// The listener runs as a copy, outside the lock: while it works, other threads may call in or listen anew.
template <class Function, class... Args>
void WineSwapChains::TellTo(const Function& kept, Args... args) {
    // `kept` is a reference to the static listener and may be read only under the lock. A call
    // that has taken its copy can still run the old listener after Listen has returned, so what a
    // listener captures must last that long.
    Function listener;
    {
        const std::lock_guard lock(mutex_);
        listener = kept;
    }
    if (listener)
        listener(args...);
}

void WineSwapChains::Tell(Call call, PixelSize size, HWND window) {
    TellTo(listener_, call, size, window);
}

void WineSwapChains::TellTexture(Api api, PixelSize size) {
    TellTo(textureListener_, api, size);
}

HRESULT WineSwapChains::CreateAdditional(IDirect3DDevice9Ex* self, D3DPRESENT_PARAMETERS* parameters,
                                         IDirect3DSwapChain9** swapChain) {
    // Read before the real call, because Direct3D 9 may write the size it chose into the
    // parameters. A side of 0, which asks for the window's own size, is passed to the listener as
    // 0.
    Tell(Call::Make, {parameters->BackBufferWidth, parameters->BackBufferHeight}, parameters->hDeviceWindow);
    return realCreateAdditional_(self, parameters, swapChain);
}

HRESULT WineSwapChains::PresentD3D9(IDirect3DSwapChain9* self, const RECT* source, const RECT* destination, HWND window,
                                    const RGNDATA* dirty, DWORD flags) {
    // A window given to Present overrides the swap chain's own for that one call, so it is the one
    // reported. Wine still gets the original argument, null included.
    Tell(Call::Present, {}, window ? window : WindowOf(*self));
    return realPresentD3D9_(self, source, destination, window, dirty, flags);
}

HRESULT WineSwapChains::CreateForHwnd(IDXGIFactory2* self, IUnknown* device, HWND window,
                                      const DXGI_SWAP_CHAIN_DESC1* desc,
                                      const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullScreen, IDXGIOutput* output,
                                      IDXGISwapChain1** swapChain) {
    Tell(Call::Make, {desc->Width, desc->Height}, window);
    return realCreateForHwnd_(self, device, window, desc, fullScreen, output, swapChain);
}

HRESULT WineSwapChains::GetBackBuffer(IDirect3DSwapChain9* self, UINT index, D3DBACKBUFFER_TYPE type,
                                      IDirect3DSurface9** buffer) {
    Tell(Call::Buffer, {}, WindowOf(*self));
    return realGetBackBuffer_(self, index, type, buffer);
}

HRESULT WineSwapChains::GetBuffer(IDXGISwapChain1* self, UINT index, REFIID iid, void** buffer) {
    Tell(Call::Buffer, {}, WindowOf(*self));
    return realGetBuffer_(self, index, iid, buffer);
}

HRESULT WineSwapChains::Resize(IDXGISwapChain1* self, UINT count, UINT width, UINT height, DXGI_FORMAT format,
                               UINT flags) {
    // The listener gets the requested size, so 0 by 0 arrives as such although DXGI then takes the
    // client area. GetHwnd supplies the window, which ResizeBuffers does not name.
    Tell(Call::Resize, {width, height}, WindowOf(*self));
    return realResize_(self, count, width, height, format, flags);
}

HRESULT WineSwapChains::Present1(IDXGISwapChain1* self, UINT interval, UINT flags,
                                 const DXGI_PRESENT_PARAMETERS* rects) {
    Tell(Call::Present, {}, WindowOf(*self));
    return realPresent1_(self, interval, flags, rects);
}

HRESULT WineSwapChains::CreateDevice9(IDirect3D9Ex* self, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                                      D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* mode,
                                      IDirect3DDevice9Ex** device) {
    // The device's own back buffer is told to the texture listener only; no Call::Make is sent for
    // the swap chain that comes with the device.
    TellTexture(Api::Direct3D9, {parameters->BackBufferWidth, parameters->BackBufferHeight});
    return realCreateDevice9_(self, adapter, type, focus, flags, parameters, mode, device);
}

HRESULT WineSwapChains::CreateTexture9(IDirect3DDevice9Ex* self, UINT width, UINT height, UINT levels, DWORD usage,
                                       D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) {
    TellTexture(Api::Direct3D9, {width, height});
    return realCreateTexture9_(self, width, height, levels, usage, format, pool, texture, shared);
}

HRESULT WineSwapChains::CreateRenderTarget9(IDirect3DDevice9Ex* self, UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE samples, DWORD quality, BOOL lockable,
                                            IDirect3DSurface9** surface, HANDLE* shared) {
    // Reported just like a texture, so a listener cannot tell the two apart, nor see the sample
    // count.
    TellTexture(Api::Direct3D9, {width, height});
    return realCreateRenderTarget9_(self, width, height, format, samples, quality, lockable, surface, shared);
}

HRESULT WineSwapChains::CreateTexture11(ID3D11Device* self, const D3D11_TEXTURE2D_DESC* desc,
                                        const D3D11_SUBRESOURCE_DATA* data, ID3D11Texture2D** texture) {
    // Without a description there is no size to tell; the call still goes on, and the caller gets
    // Wine's own answer.
    if (desc)
        TellTexture(Api::Direct3D11, {desc->Width, desc->Height});
    return realCreateTexture11_(self, desc, data, texture);
}

}  // namespace test

/*
 * Puts a replacement in front of the Direct3D, DXGI and window calls that reach Wine. Replacements
 * for graphics calls first tell a listener, and those that create or resize something then check
 * the size; one that is too large adds a test failure and returns an error, so that Wine never
 * sees it. The constructor asks real devices for their limits before it installs the hooks that
 * rely on them. Replacements can run on several threads, so the mutex guards the listeners and the
 * window limit.
 */
#include "tests/support/WineHooks.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "core/IWindows.h"
#include "tests/support/Printers.h"
#include "tests/support/RealD3D9.h"

namespace test {

using tev::gfx::PixelSize;

namespace {

HWND WindowOf(IDirect3DSwapChain9& swapChain) {
    D3DPRESENT_PARAMETERS parameters = {};
    // The result is ignored: after a failure the window is still null, which the callers accept.
    swapChain.GetPresentParameters(&parameters);
    return parameters.hDeviceWindow;
}

HWND WindowOf(IDXGISwapChain1& swapChain) {
    HWND window = nullptr;
    swapChain.GetHwnd(&window);
    return window;
}

// As Direct3D 11 fixes the largest side of a texture at each feature level.
PixelSize LargestAt(D3D_FEATURE_LEVEL level) {
    // Feature levels are ordered numbers, so the first match from the top decides: 10_1 is below
    // 11_0 but not below 10_0, and gets 8192.
    const uint32_t side = level >= D3D_FEATURE_LEVEL_11_0   ? D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION
                          : level >= D3D_FEATURE_LEVEL_10_0 ? D3D10_REQ_TEXTURE2D_U_OR_V_DIMENSION
                          : level >= D3D_FEATURE_LEVEL_9_3  ? 4096
                                                            : 2048;
    return {side, side};
}

// Whether the code at `address` is the DLL's, as against the test's or Wine's.
bool InTheLibrary(void* address) {
    // With these flags the second argument is an address inside the module, not a name, and no
    // reference is taken that would have to be freed.
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return false;
    wchar_t path[MAX_PATH] = {};
    // A failed call returns length 0, which leaves an empty name and the answer false. The
    // backslash in the comparison keeps out a module whose name merely ends in the same letters.
    const std::wstring_view name(path, GetModuleFileNameW(module, path, MAX_PATH));
    return name.ends_with(L"\\Vistrel.dll");
}

// A side of a window that CreateWindowEx chooses.
bool Chosen(int side) {
    return side == CW_USEDEFAULT;
}

}  // namespace

WineHooks::WineHooks()
    : window_(CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr)) {
    // The limit has to stand before HookWindows, after which window calls are checked against it.
    // The window itself comes first of all, as HookDxgi builds a swap chain on it.
    LimitWindows(tev::gfx::kLargestWindow);
    HookDirect3D9();
    HookDxgi();
    HookWindows();
}

WineHooks::~WineHooks() {
    // The hooks go first and the listeners last, when new calls no longer come in here. The
    // listeners are static, so without this they would outlive the test whose locals they may
    // refer to.
    setWindowPosHook_.reset();
    createWindowHook_.reset();
    hooks_.Restore();
    Listen({});
    ListenToTextures({});
}

// Through a device of the test's own, and its implicit swap chain, of the class of every other.
void WineHooks::HookDirect3D9() {
    // This device ends with the function, but the replacements stay: they apply to the methods of
    // the class, not to this one object.
    const RealD3D9 d3d9;
    D3DCAPS9 caps = {};
    Require(d3d9.device->GetDeviceCaps(&caps));
    // Read before the hooks below go in, as their size checks compare with it.
    direct3D9Largest_ = {caps.MaxTextureWidth, caps.MaxTextureHeight};
    ComPtr<IDirect3DSwapChain9> implicit;
    ComPtr<IDirect3D9> direct3D;
    ComPtr<IDirect3D9Ex> direct3DEx;
    Require(d3d9.device->GetSwapChain(0, &implicit));
    Require(d3d9.device->GetDirect3D(&direct3D));
    // CreateDeviceEx belongs to the extended interface, while GetDirect3D hands out the plain one.
    Require(direct3D.As(&direct3DEx));
    // The last argument receives the real function. `real_` has one slot for each replacement, so
    // every replacement reaches its own original through its own name.
    hooks_.Replace(direct3DEx.Get(), &IDirect3D9Ex::CreateDeviceEx, &CreateDevice9, &real_<&CreateDevice9>);
    hooks_.Replace(d3d9.device.Get(), &IDirect3DDevice9Ex::CreateAdditionalSwapChain, &CreateAdditional,
                   &real_<&CreateAdditional>);
    hooks_.Replace(d3d9.device.Get(), &IDirect3DDevice9Ex::CreateTexture, &CreateTexture9, &real_<&CreateTexture9>);
    hooks_.Replace(d3d9.device.Get(), &IDirect3DDevice9Ex::CreateRenderTarget, &CreateRenderTarget9,
                   &real_<&CreateRenderTarget9>);
    hooks_.Replace(implicit.Get(), &IDirect3DSwapChain9::Present, &PresentD3D9, &real_<&PresentD3D9>);
    hooks_.Replace(implicit.Get(), &IDirect3DSwapChain9::GetBackBuffer, &GetBackBuffer, &real_<&GetBackBuffer>);
}

// Through a device of the test's own, and a swap chain that it makes on its own window.
void WineHooks::HookDxgi() {
    ComPtr<ID3D11Device> device;
    D3D_FEATURE_LEVEL level = {};
    Require(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device,
                              &level, nullptr));
    // Set before CreateTexture2D and the swap chain calls are hooked, since their checks read it.
    direct3D11Largest_ = LargestAt(level);
    ComPtr<IDXGIDevice> dxgiDevice;
    ComPtr<IDXGIAdapter> adapter;
    ComPtr<IDXGIFactory2> factory;
    // From the device up to the factory that its adapter came from, so that the swap chain is made
    // by the factory that belongs to the device.
    Require(device.As(&dxgiDevice));
    Require(dxgiDevice->GetAdapter(&adapter));
    Require(adapter->GetParent(IID_PPV_ARGS(&factory)));
    // The flip model takes at least two buffers and no multisampling.
    const DXGI_SWAP_CHAIN_DESC1 desc = {.Width = 64,
                                        .Height = 64,
                                        .Format = DXGI_FORMAT_B8G8R8A8_UNORM,
                                        .SampleDesc = {1, 0},
                                        .BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT,
                                        .BufferCount = 2,
                                        .SwapEffect = DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL};
    ComPtr<IDXGISwapChain1> swapChain;
    Require(factory->CreateSwapChainForHwnd(device.Get(), window_.get(), &desc, nullptr, nullptr, &swapChain));
    hooks_.Replace(device.Get(), &ID3D11Device::CreateTexture2D, &CreateTexture11, &real_<&CreateTexture11>);
    hooks_.Replace(factory.Get(), &IDXGIFactory2::CreateSwapChainForHwnd, &CreateForHwnd, &real_<&CreateForHwnd>);
    hooks_.Replace(swapChain.Get(), &IDXGISwapChain1::ResizeBuffers, &Resize, &real_<&Resize>);
    hooks_.Replace(swapChain.Get(), &IDXGISwapChain1::Present1, &Present1, &real_<&Present1>);
    hooks_.Replace(swapChain.Get(), &IDXGISwapChain1::GetBuffer, &GetBuffer, &real_<&GetBuffer>);
}

// The only calls with which the DLL sizes a window.
void WineHooks::HookWindows() {
    createWindowHook_ =
        std::make_unique<standins::ExportHook>(L"user32.dll", "CreateWindowExA", &MakeWindow, &real_<&MakeWindow>);
    setWindowPosHook_ =
        std::make_unique<standins::ExportHook>(L"user32.dll", "SetWindowPos", &PlaceWindow, &real_<&PlaceWindow>);
}

// Can tighten the limit but not lift it above kLargestWindow.
void WineHooks::LimitWindows(PixelSize largest) {
    const std::lock_guard lock(mutex_);
    windowLargest_ = Smaller(largest, tev::gfx::kLargestWindow);
}

// Of windows, only the DLL's own: a test makes larger ones on purpose.
bool WineHooks::WindowHolds(void* caller, int width, int height) {
    if (!InTheLibrary(caller))
        return true;
    PixelSize largest;
    {
        // Held only for the copy, not while the failure is reported.
        const std::lock_guard lock(mutex_);
        largest = windowLargest_;
    }
    const auto fits = [](int side, uint32_t most) {
        // CW_USEDEFAULT is the lowest int, so the range test alone would refuse it. With a limit
        // of 2000, sides of 0 and 2000 pass, while -1 and 2001 do not.
        return Chosen(side) || (side >= 0 && static_cast<uint32_t>(side) <= most);
    };
    if (fits(width, largest.width) && fits(height, largest.height))
        return true;
    ADD_FAILURE() << "Wine was about to be asked for a window of " << width << " x " << height << ", above " << largest;
    return false;
}

// Measures the whole window with its frame, against the fixed kLargestWindow; what LimitWindows
// sets has no effect here.
bool WineHooks::DeviceWindowHolds(HWND window) {
    RECT place = {};
    // No window, or one that has gone, is left for the real call to judge.
    if (!window || !GetWindowRect(window, &place))
        return true;
    const PixelSize size = tev::gfx::SizeOf(place);
    // One of no size is one that the host has minimised.
    if (size.width <= tev::gfx::kLargestWindowSide && size.height <= tev::gfx::kLargestWindowSide)
        return true;
    ADD_FAILURE() << "Wine was about to be asked for a Direct3D 9 device on a window of " << size << ", above "
                  << tev::gfx::kLargestWindow;
    return false;
}

// An empty listener ends the listening. A thread that has already copied the old one may still run
// it after this returns, so what it captures must live that long.
void WineHooks::Listen(Listener listener) {
    const std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void WineHooks::ListenToTextures(TextureListener listener) {
    const std::lock_guard lock(mutex_);
    textureListener_ = std::move(listener);
}

// The listener runs as a copy, outside the lock: while it works, other threads may call in or listen anew.
template <class Function, class... Args>
void WineHooks::TellTo(const Function& kept, Args... args) {
    Function listener;
    {
        const std::lock_guard lock(mutex_);
        listener = kept;
    }
    if (listener)
        listener(args...);
}

// Runs before the size check, so the listener also hears of requests that are then refused. A side
// of 0 is passed on as it was asked for, not as the window's size.
void WineHooks::Tell(Call call, PixelSize size, HWND window) {
    TellTo(listener_, call, size, window);
}

void WineHooks::TellTexture(Api api, PixelSize size) {
    TellTo(textureListener_, api, size);
}

// A side above the largest is also one that is negative once narrowed to int32_t.
bool WineHooks::Holds(Api api, PixelSize size, const char* what) {
    // Read without the lock, as only the constructor's set-up writes these limits.
    const PixelSize largest = api == Api::Direct3D9 ? direct3D9Largest_ : direct3D11Largest_;
    if (tev::gfx::Fits(size, largest))
        return true;
    ADD_FAILURE() << "Wine was about to be asked for " << what << " of " << size << ", which none can have";
    return false;
}

// A side of 0 asks for that side of the window's client area, so the check uses what Wine would
// fill in: 0 x 100 on a client area of 640 x 480 is checked as 640 x 100.
bool WineHooks::HoldsBuffers(Api api, PixelSize size, HWND window, const char* what) {
    RECT client = {};
    // If there is no window, or it has gone, the rectangle stays zero and the side is checked as
    // 0.
    if ((size.width == 0 || size.height == 0) && window)
        GetClientRect(window, &client);
    return Holds(api,
                 {size.width != 0 ? size.width : static_cast<uint32_t>(client.right),
                  size.height != 0 ? size.height : static_cast<uint32_t>(client.bottom)},
                 what);
}

HRESULT WineHooks::CreateAdditional(IDirect3DDevice9Ex* self, D3DPRESENT_PARAMETERS* parameters,
                                    IDirect3DSwapChain9** swapChain) {
    // Taken before the real call, which writes the sizes it chose back into `parameters`.
    const PixelSize size = {parameters->BackBufferWidth, parameters->BackBufferHeight};
    Tell(Call::Make, size, parameters->hDeviceWindow);
    if (!HoldsBuffers(Api::Direct3D9, size, parameters->hDeviceWindow, "a Direct3D 9 swap chain"))
        return D3DERR_INVALIDCALL;
    return real_<&CreateAdditional>(self, parameters, swapChain);
}

HRESULT WineHooks::PresentD3D9(IDirect3DSwapChain9* self, const RECT* source, const RECT* destination, HWND window,
                               const RGNDATA* dirty, DWORD flags) {
    // A window given to this call overrides the swap chain's own, so it is the one reported.
    // Presenting has no size to tell.
    Tell(Call::Present, {}, window ? window : WindowOf(*self));
    return real_<&PresentD3D9>(self, source, destination, window, dirty, flags);
}

HRESULT WineHooks::CreateForHwnd(IDXGIFactory2* self, IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                 const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullScreen, IDXGIOutput* output,
                                 IDXGISwapChain1** swapChain) {
    const PixelSize size = {desc->Width, desc->Height};
    Tell(Call::Make, size, window);
    // A refusal returns the error that the API uses for bad arguments, and leaves `swapChain` as
    // the caller set it.
    if (!HoldsBuffers(Api::Direct3D11, size, window, "a DXGI swap chain"))
        return E_INVALIDARG;
    return real_<&CreateForHwnd>(self, device, window, desc, fullScreen, output, swapChain);
}

HRESULT WineHooks::GetBackBuffer(IDirect3DSwapChain9* self, UINT index, D3DBACKBUFFER_TYPE type,
                                 IDirect3DSurface9** buffer) {
    // Told before the real call, so whatever the listener does to the window has happened by the
    // time Wine looks for the buffer.
    Tell(Call::Buffer, {}, WindowOf(*self));
    return real_<&GetBackBuffer>(self, index, type, buffer);
}

HRESULT WineHooks::GetBuffer(IDXGISwapChain1* self, UINT index, REFIID iid, void** buffer) {
    Tell(Call::Buffer, {}, WindowOf(*self));
    return real_<&GetBuffer>(self, index, iid, buffer);
}

HRESULT WineHooks::Resize(IDXGISwapChain1* self, UINT count, UINT width, UINT height, DXGI_FORMAT format, UINT flags) {
    // Looked up from the swap chain, as ResizeBuffers names no window; the check needs it for
    // sides of 0.
    const HWND window = WindowOf(*self);
    Tell(Call::Resize, {width, height}, window);
    if (!HoldsBuffers(Api::Direct3D11, {width, height}, window, "the buffers of a DXGI swap chain"))
        return E_INVALIDARG;
    return real_<&Resize>(self, count, width, height, format, flags);
}

HRESULT WineHooks::Present1(IDXGISwapChain1* self, UINT interval, UINT flags, const DXGI_PRESENT_PARAMETERS* rects) {
    Tell(Call::Present, {}, WindowOf(*self));
    return real_<&Present1>(self, interval, flags, rects);
}

HRESULT WineHooks::CreateDevice9(IDirect3D9Ex* self, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                                 D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* mode,
                                 IDirect3DDevice9Ex** device) {
    const PixelSize size = {parameters->BackBufferWidth, parameters->BackBufferHeight};
    // The back buffer of a device is reported to the texture listener, not as a Call::Make, which
    // stands for additional and DXGI swap chains.
    TellTexture(Api::Direct3D9, size);
    // Without a device window, Direct3D 9 uses the focus window.
    const HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focus;
    // Both checks are needed, as a small back buffer can go with a window that is too large. The
    // second is skipped after the first fails, so one request adds one failure.
    if (!HoldsBuffers(Api::Direct3D9, size, window, "the back buffer of a Direct3D 9 device") ||
        !DeviceWindowHolds(window))
        return D3DERR_INVALIDCALL;
    return real_<&CreateDevice9>(self, adapter, type, focus, flags, parameters, mode, device);
}

HRESULT WineHooks::CreateTexture9(IDirect3DDevice9Ex* self, UINT width, UINT height, UINT levels, DWORD usage,
                                  D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) {
    TellTexture(Api::Direct3D9, {width, height});
    if (!Holds(Api::Direct3D9, {width, height}, "a Direct3D 9 texture"))
        return D3DERR_INVALIDCALL;
    return real_<&CreateTexture9>(self, width, height, levels, usage, format, pool, texture, shared);
}

HRESULT WineHooks::CreateRenderTarget9(IDirect3DDevice9Ex* self, UINT width, UINT height, D3DFORMAT format,
                                       D3DMULTISAMPLE_TYPE samples, DWORD quality, BOOL lockable,
                                       IDirect3DSurface9** surface, HANDLE* shared) {
    // Told to the same listener as textures, and held to the same largest side.
    TellTexture(Api::Direct3D9, {width, height});
    if (!Holds(Api::Direct3D9, {width, height}, "a Direct3D 9 render target"))
        return D3DERR_INVALIDCALL;
    return real_<&CreateRenderTarget9>(self, width, height, format, samples, quality, lockable, surface, shared);
}

HRESULT WineHooks::CreateTexture11(ID3D11Device* self, const D3D11_TEXTURE2D_DESC* desc,
                                   const D3D11_SUBRESOURCE_DATA* data, ID3D11Texture2D** texture) {
    // A null description has no size to tell or check, so the real call gets it as it is.
    if (desc) {
        TellTexture(Api::Direct3D11, {desc->Width, desc->Height});
        if (!Holds(Api::Direct3D11, {desc->Width, desc->Height}, "a Direct3D 11 texture"))
            return E_INVALIDARG;
    }
    return real_<&CreateTexture11>(self, desc, data, texture);
}

HWND WINAPI WineHooks::MakeWindow(DWORD exStyle, LPCSTR className, LPCSTR name, DWORD style, int x, int y, int width,
                                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    // The return address has to be taken here, in the replacement itself: inside WindowHolds it
    // would point into this code, and the DLL's calls would no longer be recognised.
    if (!WindowHolds(__builtin_return_address(0), width, height)) {
        // Callers of the real function look for the reason in GetLastError, so a refusal sets it
        // too.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return real_<&MakeWindow>(exStyle, className, name, style, x, y, width, height, parent, menu, instance, parameter);
}

BOOL WINAPI WineHooks::PlaceWindow(HWND window, HWND after, int x, int y, int width, int height, UINT flags) {
    // With SWP_NOSIZE the system ignores width and height, which may then hold anything, so a mere
    // move is not checked.
    if (!(flags & SWP_NOSIZE) && !WindowHolds(__builtin_return_address(0), width, height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return real_<&PlaceWindow>(window, after, x, y, width, height, flags);
}

}  // namespace test

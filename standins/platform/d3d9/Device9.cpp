/*
 * Puts the program's Direct3D 9Ex calls under observation, starting at the factory and going on to
 * the device and its child objects as they are created. The replacements for drawing, clearing and
 * copying first tell SharedTexture9 what they are about to read or write and then forward the call
 * to Wine, so that pixels from Direct3D 11 are in place before Wine uses them. Reading a render
 * target back also counts as a flush, which passes Direct3D 9's changes on. Shared handles and
 * additional swap chains are handled here instead of by Wine when the options ask for it.
 */
#include "standins/platform/d3d9/Device9.h"

#include "standins/platform/calls/Attachment.h"
#include "standins/platform/calls/Intercept.h"
#include "standins/platform/d3d9/SharedTexture9.h"
#include "standins/platform/d3d9/SwapChain9.h"

namespace standins {
namespace {

using Device = IDirect3DDevice9Ex;

// BeforeDraw reports the textures bound at stages 0 and 1 and no others, so a shared texture has
// to be bound to one of these for a draw to count as reading it.
constexpr DWORD kStagesObserved = 2;

// Reading a render target back is how a program waits for Direct3D 9.
HRESULT LockRect(IDirect3DSurface9* surface, D3DLOCKED_RECT* locked, const RECT* area, DWORD flags) {
    // The flush is noted before the lock, and only for render targets: locking a surface in system
    // memory says nothing about the progress of the GPU. If the description or the device cannot
    // be had, the lock still goes ahead.
    D3DSURFACE_DESC desc{};
    ComPtr<IDirect3DDevice9> device;
    if (SUCCEEDED(surface->GetDesc(&desc)) && (desc.Usage & D3DUSAGE_RENDERTARGET) &&
        SUCCEEDED(surface->GetDevice(&device)))
        SharedTexture9::NoteFlush(device.Get());
    return surface->LockRect(locked, area, flags);
}

HRESULT GetRenderTargetData(Device* device, IDirect3DSurface9* target, IDirect3DSurface9* destination) {
    // Direct3D 11's pending changes come in first, so that the data read back contain them. The
    // flush then hands over what Direct3D 9 has written, since the program waits for it here.
    SharedTexture9::BeforeUse(target, nullptr, Access::Read);
    SharedTexture9::NoteFlush(device);
    return device->GetRenderTargetData(target, destination);
}

HRESULT StretchRect(Device* device, IDirect3DSurface9* source, const RECT* from, IDirect3DSurface9* destination,
                    const RECT* to, D3DTEXTUREFILTERTYPE filter) {
    // Both ends are reported before the real call, because BeforeUse may still have to copy
    // Direct3D 11's pixels into either surface. After the stretch, that copy would overwrite the
    // result.
    SharedTexture9::BeforeUse(source, from, Access::Read);
    SharedTexture9::BeforeUse(destination, to, Access::Write);
    return device->StretchRect(source, from, destination, to, filter);
}

HRESULT ColorFill(Device* device, IDirect3DSurface9* surface, const RECT* area, D3DCOLOR color) {
    SharedTexture9::BeforeUse(surface, area, Access::Write);
    return device->ColorFill(surface, area, color);
}

HRESULT UpdateSurface(Device* device, IDirect3DSurface9* source, const RECT* from, IDirect3DSurface9* destination,
                      const POINT* to) {
    // The destination is given as a corner only, so its size comes from the source rectangle: from
    // (10, 10, 30, 40) to the point (5, 5) covers (5, 5, 25, 35). No point means the origin.
    // Without a source rectangle the whole destination is reported.
    const RECT area = from ? RectAt(to ? *to : POINT{}, SizeOf(*from)) : RECT{};
    SharedTexture9::BeforeUse(destination, from ? &area : nullptr, Access::Write);
    return device->UpdateSurface(source, from, destination, to);
}

HRESULT UpdateTexture(Device* device, IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) {
    // Only the destination is reported. The source of this call must be in system memory, while
    // textures are shared only in the default pool.
    SharedTexture9::BeforeUse(destination, Access::Write);
    return device->UpdateTexture(source, destination);
}

// Reports the whole of render target 0 as written, whatever viewport, scissor or rectangles narrow
// the operation. If there is no target, the pointer stays null and BeforeUse ignores it.
void BeforeWriteToRenderTarget(Device* device) {
    ComPtr<IDirect3DSurface9> target;
    device->GetRenderTarget(0, &target);
    SharedTexture9::BeforeUse(target.Get(), nullptr, Access::Write);
}

void BeforeDraw(Device* device) {
    // A stage without a texture yields null, which BeforeUse passes over. The pointer is declared
    // inside the loop so that the reference GetTexture adds is released at each turn.
    for (DWORD stage = 0; stage < kStagesObserved; ++stage) {
        ComPtr<IDirect3DBaseTexture9> texture;
        device->GetTexture(stage, &texture);
        SharedTexture9::BeforeUse(texture.Get(), Access::Read);
    }
    BeforeWriteToRenderTarget(device);
}

HRESULT Clear(Device* device, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    // The rectangles and flags are not looked at, so even a clear of the stencil alone counts as a
    // write to the colour target.
    BeforeWriteToRenderTarget(device);
    return device->Clear(count, rects, flags, color, z, stencil);
}

HRESULT DrawPrimitive(Device* device, D3DPRIMITIVETYPE type, UINT firstVertex, UINT count) {
    BeforeDraw(device);
    return device->DrawPrimitive(type, firstVertex, count);
}

HRESULT DrawPrimitiveUP(Device* device, D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) {
    BeforeDraw(device);
    return device->DrawPrimitiveUP(type, count, vertices, stride);
}

// A texture of Direct3D 9's own gets a handle, though nothing here can open it.
HRESULT Share(IDirect3DTexture9* texture, HANDLE& handle) {
    // The handle works in both directions: a value that is already set asks to open that texture,
    // while null asks for a new handle to be returned.
    if (handle)
        return SharedTexture9::Open(texture, handle);
    handle = MakeLegacyHandle(Attachment<Shareable>::GetOrMake(texture));
    return S_OK;
}

// In system memory, the last argument points to the caller's pixels and not to a handle.
HRESULT CreateTexture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                      IDirect3DTexture9** textureOut, HANDLE* handle) {
    // A handle is treated as shared only in the default pool and with the option on. Otherwise the
    // pointer goes to Wine unchanged.
    const bool shared = TheState().options.sharing && handle && pool == D3DPOOL_DEFAULT;
    ComPtr<IDirect3DTexture9> texture;
    // Wine gets no handle for a shared texture, since it would try to do the sharing itself. It
    // creates an ordinary texture, which Share then connects.
    HRESULT result =
        device->CreateTexture(width, height, levels, usage, format, pool, &texture, shared ? nullptr : handle);
    // A failure to share replaces the result and leaves before the texture is handed out. The
    // local pointer then releases it, and the caller gets nothing.
    if (SUCCEEDED(result) && shared)
        result = Share(texture.Get(), *handle);
    if (FAILED(result))
        return result;
    INTERCEPT(texture.Get(), IDirect3DTexture9, AddDirtyRect);
    INTERCEPT(texture.Get(), IDirect3DTexture9, GetLevelDesc);
    INTERCEPT(texture.Get(), IDirect3DTexture9, GetSurfaceLevel);
    INTERCEPT(texture.Get(), IDirect3DTexture9, LockRect);
    INTERCEPT(texture.Get(), IDirect3DTexture9, UnlockRect);
    // CopyTo adds the caller's reference, because the local one ends with this function.
    return texture.CopyTo(textureOut);
}

HRESULT CreateVertexBuffer(Device* device, UINT bytes, DWORD usage, DWORD format, D3DPOOL pool,
                           IDirect3DVertexBuffer9** buffer, HANDLE* handle) {
    const HRESULT result = device->CreateVertexBuffer(bytes, usage, format, pool, buffer, handle);
    // The buffer pointer may be read only after success; on failure it need not point to an
    // object.
    if (SUCCEEDED(result)) {
        INTERCEPT(*buffer, IDirect3DVertexBuffer9, Lock);
        INTERCEPT(*buffer, IDirect3DVertexBuffer9, Unlock);
    }
    return result;
}

HRESULT CreateAdditionalSwapChain(Device* device, D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** swapChain) {
    return TheState().options.swapChains ? CreateSwapChain9(device, parameters, swapChain)
                                         : device->CreateAdditionalSwapChain(parameters, swapChain);
}

// Where a fourth argument is given, the call is rerouted to the function of that name above. The
// remaining methods have no replacement in this file. A new function that reads or writes surfaces
// takes effect only once it is entered here.
void InterceptDevices(Device* device) {
    INTERCEPT_QUERY(device, IDirect3DDevice9Ex);
    INTERCEPT(device, IDirect3DDevice9Ex, Clear, Clear);
    INTERCEPT(device, IDirect3DDevice9Ex, ColorFill, ColorFill);
    INTERCEPT(device, IDirect3DDevice9Ex, CreateAdditionalSwapChain, CreateAdditionalSwapChain);
    INTERCEPT(device, IDirect3DDevice9Ex, CreateTexture, CreateTexture);
    INTERCEPT(device, IDirect3DDevice9Ex, CreateVertexBuffer, CreateVertexBuffer);
    INTERCEPT(device, IDirect3DDevice9Ex, DrawPrimitive, DrawPrimitive);
    INTERCEPT(device, IDirect3DDevice9Ex, DrawPrimitiveUP, DrawPrimitiveUP);
    INTERCEPT(device, IDirect3DDevice9Ex, GetRenderTargetData, GetRenderTargetData);
    INTERCEPT(device, IDirect3DDevice9Ex, StretchRect, StretchRect);
    INTERCEPT(device, IDirect3DDevice9Ex, UpdateSurface, UpdateSurface);
    INTERCEPT(device, IDirect3DDevice9Ex, UpdateTexture, UpdateTexture);
    INTERCEPT(device, IDirect3DDevice9Ex, BeginScene);
    INTERCEPT(device, IDirect3DDevice9Ex, BeginStateBlock);
    INTERCEPT(device, IDirect3DDevice9Ex, CheckDeviceState);
    INTERCEPT(device, IDirect3DDevice9Ex, CreateOffscreenPlainSurface);
    INTERCEPT(device, IDirect3DDevice9Ex, CreateRenderTarget);
    INTERCEPT(device, IDirect3DDevice9Ex, CreateStateBlock);
    INTERCEPT(device, IDirect3DDevice9Ex, EndScene);
    INTERCEPT(device, IDirect3DDevice9Ex, EndStateBlock);
    INTERCEPT(device, IDirect3DDevice9Ex, GetBackBuffer);
    INTERCEPT(device, IDirect3DDevice9Ex, GetDeviceCaps);
    INTERCEPT(device, IDirect3DDevice9Ex, GetRenderTarget);
    INTERCEPT(device, IDirect3DDevice9Ex, GetSwapChain);
    INTERCEPT(device, IDirect3DDevice9Ex, SetFVF);
    INTERCEPT(device, IDirect3DDevice9Ex, SetRenderState);
    INTERCEPT(device, IDirect3DDevice9Ex, SetRenderTarget);
    INTERCEPT(device, IDirect3DDevice9Ex, SetSamplerState);
    INTERCEPT(device, IDirect3DDevice9Ex, SetStreamSource);
    INTERCEPT(device, IDirect3DDevice9Ex, SetTexture);
    INTERCEPT(device, IDirect3DDevice9Ex, SetTextureStageState);
    INTERCEPT(device, IDirect3DDevice9Ex, SetTransform);
}

// Those whose objects the program can come by in several ways.
void InterceptChildren(Device* device) {
    // This object and the two below are fetched just to intercept their methods, and are released
    // at the end of their blocks. If one cannot be had, its kind is skipped and the device is
    // still handed out.
    if (ComPtr<IDirect3DSwapChain9> swapChain; SUCCEEDED(device->GetSwapChain(0, &swapChain))) {
        INTERCEPT(swapChain.Get(), IDirect3DSwapChain9, GetBackBuffer);
        INTERCEPT(swapChain.Get(), IDirect3DSwapChain9, Present);
    }
    if (ComPtr<IDirect3DSurface9> surface; SUCCEEDED(device->GetRenderTarget(0, &surface))) {
        // The device's own render target serves to intercept LockRect, where flushes are noted.
        INTERCEPT(surface.Get(), IDirect3DSurface9, LockRect, LockRect);
        INTERCEPT(surface.Get(), IDirect3DSurface9, GetDC);
        INTERCEPT(surface.Get(), IDirect3DSurface9, GetDesc);
        INTERCEPT(surface.Get(), IDirect3DSurface9, GetDevice);
        INTERCEPT(surface.Get(), IDirect3DSurface9, ReleaseDC);
        INTERCEPT(surface.Get(), IDirect3DSurface9, UnlockRect);
    }
    // A new device has no state block to ask for, so one is created for the purpose and dropped
    // again.
    if (ComPtr<IDirect3DStateBlock9> block; SUCCEEDED(device->CreateStateBlock(D3DSBT_PIXELSTATE, &block))) {
        INTERCEPT(block.Get(), IDirect3DStateBlock9, Apply);
        INTERCEPT(block.Get(), IDirect3DStateBlock9, Capture);
    }
}

HRESULT CreateDeviceEx(IDirect3D9Ex* direct3D, UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                       D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* mode, Device** device) {
    // The parameters are read and changed below before Wine could refuse a null pointer.
    if (!parameters)
        return D3DERR_INVALIDCALL;
    // Wine would lay an OpenGL window over the device's, hiding what GDI shows there.
    const HWND window = parameters->hDeviceWindow;
    // Wine is given no window at all in this case. The sizes must therefore be settled first, as
    // there is no window left from which Wine could take them.
    if (TheState().options.swapChains) {
        // A side of 0 stands for the window's: the device window's, or without one the focus window's.
        RECT client = {};
        GetClientRect(window ? window : focus, &client);
        // Each side is filled in on its own: 0 x 720 in a client area of 1280 x 800 becomes 1280 x
        // 720.
        parameters->BackBufferWidth = parameters->BackBufferWidth ? parameters->BackBufferWidth : client.right;
        parameters->BackBufferHeight = parameters->BackBufferHeight ? parameters->BackBufferHeight : client.bottom;
        parameters->hDeviceWindow = focus = nullptr;
    }
    const HRESULT result = direct3D->CreateDeviceEx(adapter, type, focus, flags, parameters, mode, device);
    // The structure belongs to the program, so it gets its window back, also when the creation has
    // failed. Sides that were filled in stay filled in.
    parameters->hDeviceWindow = window;
    if (SUCCEEDED(result)) {
        InterceptDevices(*device);
        InterceptChildren(*device);
    }
    return result;
}

HRESULT GetAdapterIdentifier(IDirect3D9Ex* direct3D, UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) {
    const HRESULT result = direct3D->GetAdapterIdentifier(adapter, flags, identifier);
    // Only the vendor is replaced; the rest of the identifier is Wine's.
    if (SUCCEEDED(result))
        identifier->VendorId = TheState().options.vendorId;
    return result;
}

}  // namespace

// The real entry point is passed in and called first. Everything else hangs on CreateDeviceEx
// being intercepted here, before the program gets the factory and can create a device with it.
HRESULT CreateDirect3D9(HRESULT (*create)(UINT, IDirect3D9Ex**), UINT sdkVersion, IDirect3D9Ex** direct3D) {
    const HRESULT result = create(sdkVersion, direct3D);
    if (SUCCEEDED(result)) {
        INTERCEPT(*direct3D, IDirect3D9Ex, CreateDeviceEx, CreateDeviceEx);
        INTERCEPT(*direct3D, IDirect3D9Ex, GetAdapterIdentifier, GetAdapterIdentifier);
        INTERCEPT(*direct3D, IDirect3D9Ex, CheckDeviceFormat);
        INTERCEPT(*direct3D, IDirect3D9Ex, CheckDeviceFormatConversion);
        INTERCEPT(*direct3D, IDirect3D9Ex, CheckDeviceType);
        INTERCEPT(*direct3D, IDirect3D9Ex, GetAdapterDisplayMode);
        INTERCEPT(*direct3D, IDirect3D9Ex, GetDeviceCaps);
    }
    return result;
}

}  // namespace standins

/*
 * Provides an additional swap chain built from one render target and a Presentation.
 * CreateSwapChain9 checks the parameters, fills in what was left at 0 and creates the render
 * target; the object then keeps a copy of the completed parameters. At each present the back
 * buffer is read into the presentation's picture and then painted over.
 */
#include "standins/platform/d3d9/SwapChain9.h"

#include <algorithm>
#include <utility>

#include "standins/platform/calls/ComObject.h"
#include "standins/platform/d3d9/SharedTexture9.h"
#include "standins/platform/d3d9/Surfaces9.h"
#include "standins/platform/dxgi/Presentation.h"

namespace standins {
namespace {

// Opaque magenta, which makes it visible when a program counts on the old contents after a
// present.
constexpr D3DCOLOR kDiscarded = 0xFFFF00FF;

class SwapChain9 : public ComObject {
public:
    SwapChain9(IDirect3DDevice9* device, const D3DPRESENT_PARAMETERS& parameters, ComPtr<IDirect3DSurface9> backBuffer)
        : ComObject(Methods()),
          device_(device),
          parameters_(parameters),
          backBuffer_(std::move(backBuffer)),
          presentation_({Api::Direct3D9, parameters.hDeviceWindow, false, parameters.BackBufferWidth,
                         parameters.BackBufferHeight, DXGI_FORMAT_B8G8R8A8_UNORM, parameters.Flags}) {}

private:
    static const MethodTable& Methods() {
        static const MethodTable table(
            "IDirect3DSwapChain9", {__uuidof(IDirect3DSwapChain9)},
            {SERVE(SwapChain9, IDirect3DSwapChain9, Present), SERVE(SwapChain9, IDirect3DSwapChain9, GetBackBuffer),
             SERVE(SwapChain9, IDirect3DSwapChain9, GetPresentParameters)});
        return table;
    }

    HRESULT Present(const RECT* source, const RECT* destination, HWND window, const RGNDATA* dirty, DWORD flags) {
        if (source || destination || window || dirty || flags)
            return Uncovered("a present with arguments");
        // A present flushes Direct3D 9, so its writes to shared textures are passed on here too.
        SharedTexture9::NoteFlush(device_.Get());
        // The picture has to be read before the present is noted, which uses it, and before the
        // fill below destroys the pixels.
        ReadSurface(backBuffer_.Get(), presentation_.picture.Bounds(), presentation_.picture.View());
        presentation_.NotePresent({});
        return device_->ColorFill(backBuffer_.Get(), nullptr, kDiscarded);
    }

    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** buffer) {
        return index == 0 ? backBuffer_.CopyTo(buffer) : Misuse("there is no such buffer", D3DERR_INVALIDCALL);
    }

    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) {
        *parameters = parameters_;
        return S_OK;
    }

    ComPtr<IDirect3DDevice9> device_;
    D3DPRESENT_PARAMETERS parameters_;
    ComPtr<IDirect3DSurface9> backBuffer_;
    Presentation presentation_;
};

}  // namespace

HRESULT CreateSwapChain9(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** swapChain) {
    RECT client;
    // A null window fails here, as it has no client area.
    if (!parameters || !GetClientRect(parameters->hDeviceWindow, &client))
        return D3DERR_INVALIDCALL;
    const D3DFORMAT format = parameters->BackBufferFormat;
    // A count of 0 buffers is accepted and becomes 1 below.
    if (!parameters->Windowed || parameters->SwapEffect != D3DSWAPEFFECT_DISCARD || parameters->BackBufferCount > 1 ||
        (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8))
        return Uncovered("this kind of swap chain");

    // These are references into the caller's structure, so the program sees the sizes that were
    // chosen.
    UINT& width = parameters->BackBufferWidth;
    UINT& height = parameters->BackBufferHeight;
    // An empty client area, such as a minimised window's, still gives a side of 1, because a
    // render target cannot have a side of 0.
    width = width ? width : std::max(client.right, 1L);
    height = height ? height : std::max(client.bottom, 1L);
    parameters->BackBufferCount = 1;
    if (!IsTextureSize(width, height))
        return D3DERR_INVALIDCALL;
    ComPtr<IDirect3DSurface9> backBuffer;
    // The back buffer is not lockable; ReadSurface copies it to a surface that is.
    const HRESULT result =
        device->CreateRenderTarget(width, height, format, D3DMULTISAMPLE_NONE, 0, FALSE, &backBuffer, nullptr);
    return FAILED(result) ? result : Make<SwapChain9>(device, *parameters, backBuffer)->HandOut(swapChain);
}

}  // namespace standins

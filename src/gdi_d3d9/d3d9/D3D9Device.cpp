#include "gdi_d3d9/d3d9/D3D9Device.h"

#include "core/IWindows.h"
#include "core/config/RegistryKey.h"
#include "core/log/Report.h"
#include "core/system/Adapters.h"
#include "core/system/GraphicsLibraries.h"
#include "gpu/Textures.h"

namespace tev::gfx {
namespace {

// The device draws on its window at the window's own size. A window of no size is one that the host has minimised.
bool IsWithinWindowLimits(HWND window) {
    RECT place = {};
    return !window || (GetWindowRect(window, &place) && NoLargerThan(SizeOf(place), kLargestWindow));
}

// The back buffer is the device's first texture. A device that is given a size beyond it, or a window larger than any
// window can be, may take them and then fail later, or take the display down with it.
HRESULT CheckSizes(IDirect3D9Ex& direct3D, const D3DPRESENT_PARAMETERS& parameters) {
    D3DCAPS9 caps = {};
    if (const HRESULT read = direct3D.GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps); FAILED(read))
        return read;
    const PixelSize backBuffer = {parameters.BackBufferWidth, parameters.BackBufferHeight};
    return Fits(backBuffer, LargestTexture(caps)) && IsWithinWindowLimits(parameters.hDeviceWindow)
               ? S_OK
               : D3DERR_INVALIDCALL;
}

}  // namespace

bool D3D9Device::Initialize(HWND window, uint32_t width, uint32_t height) {
    constexpr char kName[] = "tev::gfx::D3D9Device::Initialize";
    if (device_)
        return true;
    ComPtr<IDirect3D9Ex> direct3D;
    if (!CheckD3D9Libraries(kName) || FAILED(DynDirect3DCreate9Ex(D3D_SDK_VERSION, &direct3D)))
        return false;
    const bool multipleGpusAllowed = RegistryKey::OpenMachineModuleKey().TryReadDword(L"UseMultiGPUs") == 1u;
    if (!multipleGpusAllowed && CheckMultiGpuBeingUsedOwnFactory())
        return Refuse("%s :: Multiple GPU is not supported.", kName);
    return Create(kName, *direct3D.Get(), window, width, height);
}

bool D3D9Device::Create(const char* caller, IDirect3D9Ex& direct3D, HWND window, uint32_t width, uint32_t height) {
    parameters_ = {.BackBufferWidth = width,
                   .BackBufferHeight = height,
                   .BackBufferFormat = kD3D9PixelFormat,
                   .SwapEffect = D3DSWAPEFFECT_DISCARD,
                   .hDeviceWindow = window,
                   .Windowed = TRUE,
                   .AutoDepthStencilFormat = D3DFMT_D24S8,
                   .Flags = D3DPRESENTFLAG_VIDEO,
                   .PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT};
    HRESULT result = CheckSizes(direct3D, parameters_);
    if (SUCCEEDED(result))
        result = direct3D.CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                         D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &parameters_,
                                         nullptr, &device_);
    return !Failed(caller, result, "LPDIRECT3D9EX::CreateDevice");
}

ComPtr<IDirect3DTexture9> D3D9Device::CreateTexture(uint32_t width, uint32_t height, HANDLE* shared) const {
    return CreateGpuTexture("tev::gfx::D3D9Device::CreateTexture", *device_.Get(), width, height, shared);
}

}  // namespace tev::gfx

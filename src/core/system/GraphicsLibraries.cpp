#include "core/system/GraphicsLibraries.h"

#include <dxgi.h>

#include "core/log/Report.h"
#include "core/util/Handles.h"

namespace tev::gfx {
namespace {

// A library that is never unloaded, and the last error met in loading it.
class Library {
public:
    Library(const wchar_t* file, const char* loader, const char* call) : module_(LoadLibraryByName(file).release()) {
        if (!module_)
            ReportLastError(loader, &error_, call);
    }

    template <class Proc>
    Proc Resolve(const char* owner, const char* name) {
        const Proc entry = module_ ? FindProc<Proc>(module_, name) : nullptr;
        if (module_ && !entry) {
            const DWORD error = GetLastError();
            char call[64];
            FormatInto(call, "GetProcAddress (%s)", name);
            SetLastError(error);
            ReportLastError(owner, &error_, call);
        }
        return entry;
    }

    // An optional entry does not fail the library.
    template <class Proc>
    Proc ResolveOptional(const char* owner, const char* name) {
        const uint32_t before = error_;
        const Proc entry = Resolve<Proc>(owner, name);
        error_ = before;
        return entry;
    }

    HRESULT Result() const { return HRESULT_FROM_WIN32(error_); }

private:
    HMODULE module_;
    uint32_t error_ = ERROR_SUCCESS;
};

using CreateByInterfaceId = HRESULT(WINAPI*)(REFIID, void**);

struct D3D11Entries {
    static constexpr char kOwner[] = "D3D11Dynamic::D3D11Dynamic";
    Library library{L"d3d11.dll", "D3D11Dynamic::LoadD3D11Dll", "LoadLibraryW"};
    PFN_D3D11_CREATE_DEVICE createDevice = library.Resolve<PFN_D3D11_CREATE_DEVICE>(kOwner, "D3D11CreateDevice");
    PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN createDeviceAndSwapChain =
        library.Resolve<PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN>(kOwner, "D3D11CreateDeviceAndSwapChain");
};

struct DxgiEntries {
    static constexpr char kOwner[] = "DXGIDynamic::DXGIDynamic";
    static constexpr char kLoader[] = "DXGIDynamic::LoadDXGIDll";
    Library library{L"dxgi.dll", kLoader, "LoadLibraryW (dxgi.dll)"};
    Library debugLibrary{L"Dxgidebug.dll", kLoader, "LoadLibraryW (Dxgidebug.dll)"};
    CreateByInterfaceId createFactory = library.Resolve<CreateByInterfaceId>(kOwner, "CreateDXGIFactory");
    CreateByInterfaceId createFactory1 = library.Resolve<CreateByInterfaceId>(kOwner, "CreateDXGIFactory1");
    CreateByInterfaceId getDebugInterface = debugLibrary.Resolve<CreateByInterfaceId>(kOwner, "DXGIGetDebugInterface");
};

struct D3D9Entries {
    using Create = IDirect3D9*(WINAPI*)(UINT);
    using CreateEx = HRESULT(WINAPI*)(UINT, IDirect3D9Ex**);
    static constexpr char kOwner[] = "D3D9Dynamic::D3D9Dynamic";
    Library library{L"d3d9.dll", "D3D9Dynamic::LoadD3D9Dll", "LoadLibraryW"};
    CreateEx createEx = library.ResolveOptional<CreateEx>(kOwner, "Direct3DCreate9Ex");
    Create create = library.Resolve<Create>(kOwner, "Direct3DCreate9");
};

template <class Entries>
const Entries& Loaded() {
    static const Entries entries;
    return entries;
}

template <class Proc, class... Args>
HRESULT Call(Proc entry, Args&&... args) {
    return entry ? entry(args...) : E_FAIL;
}

bool Check(const char* caller, const char* loader, HRESULT result) {
    return SUCCEEDED(result) || Refuse("%s :: %s::Init failed, hResult = %lX.", caller, loader, result);
}

}  // namespace

HRESULT D3D11Dynamic::Init() {
    return Loaded<D3D11Entries>().library.Result();
}

HRESULT DXGIDynamic::Init() {
    return Loaded<DxgiEntries>().library.Result();
}

HRESULT D3D9Dynamic::Init() {
    return Loaded<D3D9Entries>().library.Result();
}

bool D3D9Dynamic::HasDirect3DCreate9Ex() {
    return Loaded<D3D9Entries>().createEx != nullptr;
}

bool CheckD3D11Libraries(const char* caller) {
    return Check(caller, "D3D11Dynamic", D3D11Dynamic::Init()) && Check(caller, "DXGIDynamic", DXGIDynamic::Init());
}

bool CheckD3D9Libraries(const char* caller) {
    if (!Check(caller, "D3D9Dynamic", D3D9Dynamic::Init()))
        return false;
    if (!D3D9Dynamic::HasDirect3DCreate9Ex())
        return Refuse("%s :: D3D9Ex is not available. This is minimum required DX9 version.", caller);
    return CheckD3D11Libraries(caller);
}

HRESULT DynCreateDXGIFactory(REFIID id, void** factory) {
    return Call(Loaded<DxgiEntries>().createFactory, id, factory);
}

HRESULT DynCreateDXGIFactory1(REFIID id, void** factory) {
    return Call(Loaded<DxgiEntries>().createFactory1, id, factory);
}

HRESULT DynDXGIGetDebugInterface(REFIID id, void** debug) {
    return Call(Loaded<DxgiEntries>().getDebugInterface, id, debug);
}

HRESULT DynD3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, HMODULE software, UINT flags,
                             const D3D_FEATURE_LEVEL* levels, UINT levelCount, UINT sdkVersion, ID3D11Device** device,
                             D3D_FEATURE_LEVEL* level, ID3D11DeviceContext** context) {
    return Call(Loaded<D3D11Entries>().createDevice, adapter, driverType, software, flags, levels, levelCount,
                sdkVersion, device, level, context);
}

HRESULT DynDirect3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** direct3D) {
    return Call(Loaded<D3D9Entries>().createEx, sdkVersion, direct3D);
}

}  // namespace tev::gfx

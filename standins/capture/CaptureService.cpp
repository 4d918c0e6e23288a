#include "standins/capture/CaptureService.h"

#include <dwmapi.h>
#include <roapi.h>
#include <winstring.h>

#include <cstring>

#include "standins/capture/CaptureObjects.h"

namespace standins {
namespace {

CaptureService* g_current;
decltype(&GetProcAddress) g_getProcAddress;
decltype(&RoGetActivationFactory) g_getActivationFactory;

// Wine's d3d11.dll has no such export that could be hooked.
FARPROC WINAPI FindExport(HMODULE module, const char* name) {
    if (!IS_INTRESOURCE(name) && std::strcmp(name, "CreateDirect3D11DeviceFromDXGIDevice") == 0 &&
        module == GetModuleHandleW(L"d3d11.dll"))
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&WrapDxgiDevice));
    return g_getProcAddress(module, name);
}

HRESULT WINAPI GetActivationFactory(HSTRING className, REFIID id, void** factory) {
    const HRESULT result = GetCaptureFactory(WindowsGetStringRawBuffer(className, nullptr), id, factory);
    return result == REGDB_E_CLASSNOTREG ? g_getActivationFactory(className, id, factory) : result;
}

HRESULT WINAPI GetWindowAttribute(HWND window, DWORD attribute, void* value, DWORD size) {
    if (!g_current->hasFrameBounds || attribute != DWMWA_EXTENDED_FRAME_BOUNDS || size != sizeof(RECT))
        return E_NOTIMPL;
    *static_cast<RECT*>(value) = g_current->FrameBounds(window);
    return S_OK;
}

}  // namespace

CaptureService::CaptureService() {
    g_current = this;
    hooks_.emplace_back(L"combase.dll", "RoGetActivationFactory", &GetActivationFactory, &g_getActivationFactory);
    hooks_.emplace_back(L"dwmapi.dll", "DwmGetWindowAttribute", &GetWindowAttribute);
    hooks_.emplace_back(L"kernel32.dll", "GetProcAddress", &FindExport, &g_getProcAddress);
}

CaptureService::~CaptureService() {
    g_current = nullptr;
}

CaptureService& CaptureService::Current() {
    return *g_current;
}

HRESULT CaptureService::Enter(const char* call) const {
    if (faultingCall == call)
        RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return failingCall == call ? E_ACCESSDENIED : S_OK;
}

RECT CaptureService::FrameBounds(HWND window) const {
    constexpr LONG kInvisibleBorder = 2;
    RECT frame = {};
    GetWindowRect(window, &frame);
    POINT client = {};
    ClientToScreen(window, &client);
    if (hasFrameBounds && client.x - frame.left >= kInvisibleBorder)
        return {frame.left + kInvisibleBorder, frame.top, frame.right - kInvisibleBorder,
                frame.bottom - kInvisibleBorder};
    return frame;
}

}  // namespace standins

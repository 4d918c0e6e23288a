#include "standins/platform/Exports.h"

#include <algorithm>
#include <string_view>

#include "standins/platform/calls/Intercept.h"
#include "standins/platform/d3d11/Device11.h"
#include "standins/platform/d3d12/Device12.h"
#include "standins/platform/d3d9/Device9.h"
#include "standins/platform/dwrite/Fonts.h"
#include "standins/platform/dxgi/Composition.h"
#include "standins/platform/dxgi/Factory.h"

namespace standins {
namespace {

HRESULT Intercepted(HRESULT created, void** factory) {
    // The output pointer is read only after success. The cast holds for whichever interface was
    // requested, because each COM interface begins with IUnknown.
    if (SUCCEEDED(created))
        InterceptFactories(static_cast<IUnknown*>(*factory));
    return created;
}

// Each export needs a handler of its own, hence the version.
template <int Version>
HRESULT CreateFactory(HRESULT (*create)(REFIID, void**), REFIID id, void** factory) {
    return Intercepted(create(id, factory), factory);
}

HRESULT CreateFactory2(HRESULT (*create)(UINT, REFIID, void**), UINT flags, REFIID id, void** factory) {
    return Intercepted(create(flags, id, factory), factory);
}

// Both PrepareGraphicsExports and HookExports walk this table, so an entry added here is prepared
// and installed alike.
constexpr ExportInterception kGraphicsExports[] = {
    {L"dxgi.dll", "CreateDXGIFactory", ExportInterceptor<CreateFactory<0>>::Install},
    {L"dxgi.dll", "CreateDXGIFactory1", ExportInterceptor<CreateFactory<1>>::Install},
    {L"dxgi.dll", "CreateDXGIFactory2", ExportInterceptor<CreateFactory2>::Install},
    {L"d3d9.dll", "Direct3DCreate9Ex", ExportInterceptor<CreateDirect3D9>::Install},
    {L"d3d11.dll", "D3D11CreateDevice", ExportInterceptor<CreateDevice11>::Install},
    {L"d3d12.dll", "D3D12CreateDevice", ExportInterceptor<CreateDevice12>::Install},
    {L"dcomp.dll", "DCompositionCreateDevice", ExportInterceptor<CreateCompositionDevice>::Install},
};

// Code that is linked into a test looks these up once, perhaps before the first Platform.
[[gnu::constructor]] void PrepareGraphicsExports() {
    for (const ExportInterception& entry : kGraphicsExports)
        ExportHook::Prepare(entry.library, entry.name);
}

LONG (*realGetVersion)(OSVERSIONINFOW*);
HMODULE (*realLoadLibrary)(const wchar_t*);
HMODULE (*realLoadLibraryEx)(const wchar_t*, HANDLE, DWORD);
FARPROC (*realGetProcAddress)(HMODULE, const char*);

LONG GetChosenVersion(OSVERSIONINFOW* version) {
    // The real call comes first and fills the whole structure; the three version fields are then
    // overwritten. Dereferencing windowsBuild is valid because HookExports installs this handler
    // only when it is set.
    const LONG status = realGetVersion(version);
    version->dwMajorVersion = 10;
    version->dwMinorVersion = 0;
    version->dwBuildNumber = *TheState().options.windowsBuild;
    return status;
}

// Sets the error of a library that is missing. Wine's own libraries still find it.
bool IsMissing(std::wstring_view path) {
    // Without a separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // the name. In C:\dir\d3d9.dll the last separator is at 6 and the name starts at 7. The
    // comparison needs a terminated string, so path must reach to the end of one.
    const wchar_t* name = path.data() + (path.find_last_of(L"\\/") + 1);
    const auto isName = [name](const std::wstring& missing) { return lstrcmpiW(missing.c_str(), name) == 0; };
    if (Unobserved::IsActive() || std::ranges::none_of(TheState().options.missingLibraries, isName))
        return false;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return true;
}

HMODULE LoadUnlessMissing(const wchar_t* path) {
    // A null path goes on to the real function, which also keeps IsMissing from building a view of
    // null.
    return path && IsMissing(path) ? nullptr : realLoadLibrary(path);
}

HMODULE LoadExUnlessMissing(const wchar_t* path, HANDLE file, DWORD flags) {
    return path && IsMissing(path) ? nullptr : realLoadLibraryEx(path, file, flags);
}

FARPROC FindUnlessMissing(HMODULE module, const char* name) {
    const std::vector<std::string>& missing = TheState().options.missingExports;
    // An export may be requested by ordinal, with a small number in place of the pointer. That has
    // to be ruled out first, as comparing it would read from an invalid address. Names match by
    // exact case, whichever module is asked.
    if (IS_INTRESOURCE(name) || std::ranges::find(missing, name) == missing.end())
        return realGetProcAddress(module, name);
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

}  // namespace

std::vector<std::unique_ptr<ExportHook>> HookExports(const PlatformOptions& options) {
    std::vector<std::unique_ptr<ExportHook>> hooks;
    for (const ExportInterception& entry : kGraphicsExports)
        hooks.push_back(entry.install(entry));
    hooks.push_back(HookFonts());

    const auto add = [&hooks](auto... arguments) { hooks.push_back(std::make_unique<ExportHook>(arguments...)); };
    if (options.windowsBuild)
        add(L"ntdll.dll", "RtlGetVersion", &GetChosenVersion, &realGetVersion);
    if (!options.missingLibraries.empty()) {
        add(L"kernel32.dll", "LoadLibraryW", &LoadUnlessMissing, &realLoadLibrary);
        add(L"kernel32.dll", "LoadLibraryExW", &LoadExUnlessMissing, &realLoadLibraryEx);
    }
    if (!options.missingExports.empty())
        add(L"kernel32.dll", "GetProcAddress", &FindUnlessMissing, &realGetProcAddress);
    return hooks;
}

}  // namespace standins

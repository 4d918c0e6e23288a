#include "core/system/SystemInfo.h"

#include <versionhelpers.h>

#include <exception>
#include <mutex>

#include "core/Rect.h"
#include "core/config/RegistryKey.h"
#include "core/log/Report.h"
#include "core/util/Locks.h"

namespace tev::gfx {
namespace {

constexpr char kDpiName[] = "IsProccessDPIAware";

OSVERSIONINFOW ReadOsVersion() {
    constexpr char kName[] = "GetOsVersionInfo";
    const HMODULE ntdll = GetModuleHandleW(L"Ntdll.dll");
    if (!ntdll) {
        LogError("%s :: Ntdll.dll load failed (Win32 error: %d)", kName, GetLastError());
        return {};
    }
    const auto getVersion = FindProc<LONG(WINAPI*)(OSVERSIONINFOW*)>(ntdll, "RtlGetVersion");
    if (!getVersion) {
        LogError("%s :: RtlGetVersion function not found (Win32 error: %d)", kName, GetLastError());
        return {};
    }
    OSVERSIONINFOW version = {sizeof(version)};
    if (const LONG status = getVersion(&version); status != 0) {
        LogError("%s :: RtlGetVersion failed (NT error: %d)", kName, status);
        return {};
    }
    LogInfo("%s :: Major Version : %d, Minor Version : %d, Build Number : %d", kName, version.dwMajorVersion,
            version.dwMinorVersion, version.dwBuildNumber);
    return version;
}

bool AskUser32ForDpiAwareness() {
    const UniqueModule user32 = LoadLibraryByName(L"user32.dll");
    if (!user32)
        return Refuse("%s :: Failed to load User32.dll (error %d)", kDpiName, GetLastError());
    const auto isAware = FindProc<BOOL(WINAPI*)()>(user32.get(), "IsProcessDPIAware");
    if (!isAware)
        return Refuse("%s :: Failed to get address for IsProcessDPIAware (error %d)", kDpiName, GetLastError());
    return isAware();
}

bool AskForDpiAwareness() {
    const UniqueModule shcore = LoadLibraryByName(L"SHCore.dll");
    if (!shcore) {
        LogError("%s :: Failed to load SHCore.dll (error %d), might indicates pre-8.1 OS", kDpiName, GetLastError());
        return AskUser32ForDpiAwareness();
    }
    const auto getAwareness = FindProc<HRESULT(WINAPI*)(HANDLE, int*)>(shcore.get(), "GetProcessDpiAwareness");
    if (!getAwareness)
        return Refuse("%s :: Failed to get address for GetProcessDpiAwareness (error %d)", kDpiName, GetLastError());
    int awareness = 0;
    return !Failed(kDpiName, getAwareness(nullptr, &awareness), "GetProcessDpiAwareness") && awareness != 0;
}

bool AskWhetherServer() {
    constexpr char kName[] = "IsServerKRV";
    bool server = IsWindowsServer();
    try {
        // Where the machine says whether it hosts virtual desktops, that alone decides.
        const RegistryKey key = RegistryKey::Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ambrel\\Ambrel Korvane", KEY_READ);
        if (const std::optional<uint32_t> serverVdi = key.ReadDword(L"ServerVDI"))
            server = *serverVdi != 1;
    } catch (const std::exception& error) {
        LogError("%s: exception in try_get_value_dword: %s", kName, error.what());
    }
    LogInfo("%s: <<< %s", kName, server ? "true" : "false");
    return server;
}

}  // namespace

OSVERSIONINFOW GetOsVersionInfo() {
    static Mutex mutex;
    static OSVERSIONINFOW version;
    const std::lock_guard lock(mutex);
    if (version.dwMajorVersion == 0)
        version = ReadOsVersion();
    return version;
}

uint32_t GetOsMajorVersion() {
    return GetOsVersionInfo().dwMajorVersion;
}

bool IsBuildNumberOrGreater(uint32_t build) {
    return GetOsVersionInfo().dwBuildNumber >= build;
}

bool IsWindows11OrGreater() {
    return IsBuildNumberOrGreater(22000);
}

bool IsWindows11_24H2OrGreater() {
    return IsBuildNumberOrGreater(26100);
}

bool IsProccessDPIAware() {
    static const bool aware = AskForDpiAwareness();
    TRACE_INFO(aware ? "aware" : "unaware");
    return aware;
}

bool IsServerKRV() {
    static const bool server = AskWhetherServer();
    return server;
}

bool IsCapturableWindow(HWND window) {
    constexpr LONG kUncapturable = WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOREDIRECTIONBITMAP;
    RECT client = {};
    return IsWindow(window) && (GetWindowLongW(window, GWL_STYLE) & (WS_VISIBLE | WS_CHILD)) == WS_VISIBLE &&
           (GetWindowLongW(window, GWL_EXSTYLE) & kUncapturable) == 0 && GetClientRect(window, &client) &&
           !IsEmpty(client);
}

const char* GetDpiModeText(const SessionLayout& layout) {
    if (!IsProccessDPIAware())
        return "unaware";
    return layout.dpiScaled ? "scaled" : "matching";
}

const char* GetTransportName(uint32_t transport) {
    constexpr const char* kNames[] = {"???", "TCP", "KOF"};
    return transport < std::size(kNames) ? kNames[transport] : "Unknown";
}

}  // namespace tev::gfx

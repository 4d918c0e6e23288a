#include "present/capture/FileSignatureUtils.h"

#include <cwchar>
#include <string>

#include "core/config/RegistryKey.h"
#include "core/log/Trace.h"
#include "core/util/Edge.h"
#include "core/util/Handles.h"
#include "present/capture/FileSignature.h"

namespace filesignature {
namespace {

using namespace tev::gfx;

constexpr DWORD kPathCapacity = 4096;

// Each of these three gives an empty text when it fails.
std::wstring GetInstallFolder() {
    for (const wchar_t* path :
         {L"SOFTWARE\\Ambrel\\Install\\Teb Client", L"SOFTWARE\\WOW6432Node\\Ambrel\\Install\\Teb Client"}) {
        const RegistryKey key = RegistryKey::Open(HKEY_LOCAL_MACHINE, path, KEY_READ);
        wchar_t folder[kPathCapacity];
        DWORD type = REG_NONE;
        DWORD size = sizeof(folder);
        // The registry does not promise a terminator.
        if (key &&
            RegQueryValueExW(key.Get(), L"InstallFolder", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ)
            return {folder, wcsnlen(folder, size / sizeof(wchar_t))};
    }
    return {};
}

std::wstring GetOwnerImagePath(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == 0)
        return {};
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    wchar_t path[kPathCapacity];
    DWORD length = kPathCapacity;
    if (!process || !QueryFullProcessImageNameW(process.get(), 0, path, &length))
        return {};
    return {path, length};
}

std::wstring GetOwnImagePath() {
    wchar_t path[kPathCapacity];
    const DWORD length = GetModuleFileNameW(nullptr, path, kPathCapacity);
    return {path, length < kPathCapacity ? length : 0};
}

bool LiesDirectlyIn(const std::wstring& folder, const std::wstring& file) {
    const size_t separator = file.find_last_of(L"\\/");
    return separator != std::wstring::npos && _wcsicmp(file.substr(0, separator + 1).c_str(), folder.c_str()) == 0;
}

bool IsOwnedByClient(HWND window) {
    if (!IsWindow(window))
        return false;
    const std::wstring installFolder = GetInstallFolder();
    if (installFolder.empty())
        return false;
    const std::wstring ownerImage = GetOwnerImagePath(window);
    if (ownerImage.empty())
        return false;
    OutputDebugStringW(ownerImage.c_str());
    if (!LiesDirectlyIn(installFolder, ownerImage))
        return false;

    const std::wstring ownImage = GetOwnImagePath();
    TRACE_INFO(ownImage);
    if (FileSignature(ownImage) == FileSignature(ownerImage))
        return true;
    TRACE_ERROR("the window's owner is not signed like this process");
    return false;
}

}  // namespace

const FileSignatureUtils& FileSignatureUtils::GetInstance() {
    static constexpr FileSignatureUtils kInstance;
    return kInstance;
}

bool FileSignatureUtils::IsWindowOwnedByAmbrelProcess(HWND window) const {
    return Guarded("IsWindowOwnedByAmbrelProcess", false, [&] { return IsOwnedByClient(window); });
}

}  // namespace filesignature

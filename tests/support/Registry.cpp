/*
 * Writes, reads and removes the registry values with which a test steers the renderer. The setters
 * all end in SetRaw, which creates missing keys, while Published reads back what this process's
 * renderer wrote. Clear deletes whole trees in both hives, so that no setting reaches the next
 * test.
 */
#include "tests/support/Registry.h"

#include <dxgi1_3.h>
#include <gtest/gtest.h>
#include <wrl/client.h>

namespace test {
namespace {

std::wstring FirstAdapterName() {
    Microsoft::WRL::ComPtr<IDXGIFactory1> factory;
    Microsoft::WRL::ComPtr<IDXGIAdapter1> adapter;
    DXGI_ADAPTER_DESC1 desc = {};
    // The chain stops at the first failure, so no null pointer is used; the name is then empty.
    EXPECT_TRUE(SUCCEEDED(CreateDXGIFactory2(0, IID_PPV_ARGS(&factory))) &&
                SUCCEEDED(factory->EnumAdapters1(0, &adapter)) && SUCCEEDED(adapter->GetDesc1(&desc)));
    return desc.Description;
}

}  // namespace

void Registry::Clear() {
    // Results are ignored, as a key that was not written is no error.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Ambrel");
    for (const wchar_t* path : {L"Software\\Ambrel", L"Software\\Wow6432Node\\Ambrel", L"Software\\Policies\\Ambrel",
                                L"Software\\Wow6432Node\\Policies\\Ambrel"})
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, path);
}

void Registry::Set(HKEY hive, const std::wstring& path, const wchar_t* name, uint32_t value, REGSAM view) {
    SetRaw(hive, path, name, REG_DWORD, &value, sizeof(value), view);
}

void Registry::SetRaw(HKEY hive, const std::wstring& path, const wchar_t* name, DWORD type, const void* data,
                      size_t size, REGSAM view) {
    HKEY key = nullptr;
    // On failure this returns at once, before the null key is used. `view` picks the 32-bit or
    // 64-bit registry.
    ASSERT_EQ(RegCreateKeyExW(hive, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr), 0);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)), 0);
    RegCloseKey(key);
}

void Registry::SetRenderCaps(const wchar_t* engine, uint32_t supported) {
    const std::wstring path = std::wstring(kModuleKey) + L"\\RenderCaps\\" + FirstAdapterName() + L"\\" + engine;
    Set(HKEY_CURRENT_USER, path, L"Supported", supported);
    for (const wchar_t* figure : {L"NumberOfFrames", L"RenderTimeInMs", L"FramePerSecond"})
        Set(HKEY_CURRENT_USER, path, figure, 60);
}

void Registry::SupportAllQueues() {
    for (const wchar_t* engine : {L"D3D_ENGINE", L"COPY_ENGINE", L"COMPUTE_ENGINE"})
        SetRenderCaps(engine);
}

std::optional<DWORD> Registry::Published(const wchar_t* name) {
    // The inner parentheses make a std::wstring first, as two pointers cannot be added. Process
    // 1234 reads the subkey "1234" of the module key.
    const std::wstring key = kModuleKey + (L"\\" + std::to_wstring(GetCurrentProcessId()));
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

}  // namespace test

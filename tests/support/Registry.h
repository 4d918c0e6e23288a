#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace test {

// Writes to the real registry of the test's prefix, and takes all of the product's keys out again when it goes.
class Registry {
public:
    static constexpr wchar_t kModuleKey[] =
        L"Software\\Ambrel\\Teb Client\\Engine\\Configuration\\Advanced\\Modules\\Vistrel";

    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    ~Registry() { Clear(); }

    void Clear();
    void Set(HKEY hive, const std::wstring& path, const wchar_t* name, uint32_t value, REGSAM view = 0);
    void SetRaw(HKEY hive, const std::wstring& path, const wchar_t* name, DWORD type, const void* data, size_t size,
                REGSAM view = 0);

    // A setting in the user's or the machine's module key.
    void SetUser(const wchar_t* name, uint32_t value) { Set(HKEY_CURRENT_USER, kModuleKey, name, value); }
    void SetMachine(const wchar_t* name, uint32_t value) {
        Set(HKEY_LOCAL_MACHINE, kModuleKey, name, value, KEY_WOW64_32KEY);
    }

    // The record that the self check wants of an engine of the default GPU, such as L"COPY_ENGINE".
    void SetRenderCaps(const wchar_t* engine, uint32_t supported = 1);
    // Lets the self check keep all three queues.
    void SupportAllQueues();

    // A value of the key in which this process's renderer describes itself.
    static std::optional<DWORD> Published(const wchar_t* name);
};

}  // namespace test

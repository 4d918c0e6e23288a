#include "core/config/RegistryKey.h"

#include <system_error>

namespace tev::gfx {
namespace {

LSTATUS GetDword(HKEY key, const wchar_t* name, uint32_t& value) {
    DWORD size = sizeof(value);
    return RegGetValueW(key, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
}

}  // namespace

RegistryKey RegistryKey::Open(HKEY parent, const wchar_t* path, REGSAM access) {
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExW(parent, path, 0, access, &key);
    return {key, status};
}

RegistryKey RegistryKey::Create(HKEY parent, const wchar_t* path, REGSAM access, DWORD options) {
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyExW(parent, path, 0, nullptr, options, access, nullptr, &key, nullptr);
    return {key, status};
}

RegistryKey RegistryKey::OpenMachineModuleKey() {
    return Open(HKEY_LOCAL_MACHINE, kModuleKeyPath, KEY_QUERY_VALUE | KEY_WOW64_32KEY);
}

std::optional<uint32_t> RegistryKey::ReadDword(const wchar_t* name) const {
    uint32_t value = 0;
    const LSTATUS status = key_ ? GetDword(Get(), name, value) : ERROR_FILE_NOT_FOUND;
    if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND)
        return std::nullopt;
    if (status != ERROR_SUCCESS)
        throw std::system_error(status, std::system_category(), std::string(name, name + std::wcslen(name)));
    return value;
}

std::optional<uint32_t> RegistryKey::TryReadDword(const wchar_t* name) const {
    uint32_t value = 0;
    if (!key_ || GetDword(Get(), name, value) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

LSTATUS RegistryKey::ReadUntyped(const wchar_t* name, uint32_t& value) const {
    if (!key_)
        return ERROR_FILE_NOT_FOUND;
    uint32_t read = value;
    DWORD size = sizeof(read);
    const LSTATUS status = RegQueryValueExW(Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size);
    if (status == ERROR_SUCCESS)
        value = read;
    return status;
}

bool RegistryKey::WriteDword(const wchar_t* name, uint32_t value) const {
    return key_ && RegSetValueExW(Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
                       ERROR_SUCCESS;
}

}  // namespace tev::gfx

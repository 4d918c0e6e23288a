#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "core/util/Handles.h"

namespace tev::gfx {

constexpr wchar_t kModuleKeyPath[] = L"Software\\Ambrel\\Teb Client\\Engine\\Configuration\\Advanced\\Modules\\Vistrel";

class RegistryKey {
public:
    static RegistryKey Open(HKEY parent, const wchar_t* path, REGSAM access);
    static RegistryKey Create(HKEY parent, const wchar_t* path, REGSAM access, DWORD options = REG_OPTION_NON_VOLATILE);
    // The module key of the machine hive, in the 32-bit view.
    static RegistryKey OpenMachineModuleKey();

    explicit operator bool() const { return key_ != nullptr; }
    HKEY Get() const { return key_.get(); }
    // Why it could not be opened.
    LSTATUS Status() const { return status_; }

    // Nothing for an absent value. Throws std::system_error for one of another type, or one that cannot be read.
    std::optional<uint32_t> ReadDword(const wchar_t* name) const;
    // Nothing unless the value is there and is a DWORD.
    std::optional<uint32_t> TryReadDword(const wchar_t* name) const;
    // A value of any type that fits four bytes. On failure `value` is left alone.
    LSTATUS ReadUntyped(const wchar_t* name, uint32_t& value) const;
    bool WriteDword(const wchar_t* name, uint32_t value) const;

private:
    RegistryKey(HKEY key, LSTATUS status) : key_(status == ERROR_SUCCESS ? key : nullptr), status_(status) {}

    UniqueHandleOf<HKEY, RegCloseKey> key_;
    LSTATUS status_;
};

}  // namespace tev::gfx

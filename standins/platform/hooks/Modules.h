#pragma once

#include <windows.h>

namespace standins {

// Whether a module comes from the system folder, as against the program and its own libraries.
bool IsSystemModule(HMODULE module);

// Leads the calls that a module makes through its imports from one function to another.
void RedirectImports(HMODULE module, const void* from, void* to);

template <class T>
T* AtOffset(HMODULE module, size_t offset) {
    return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(module) + offset);
}

inline const IMAGE_OPTIONAL_HEADER& HeaderOf(HMODULE module) {
    return AtOffset<IMAGE_NT_HEADERS>(module, AtOffset<IMAGE_DOS_HEADER>(module, 0)->e_lfanew)->OptionalHeader;
}

}  // namespace standins

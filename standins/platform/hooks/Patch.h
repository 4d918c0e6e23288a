#pragma once

#include <windows.h>

namespace standins {

// Writes to code, or to a table that is read-only.
template <class T>
void Overwrite(T* place, T value) {
    DWORD protection = 0;
    VirtualProtect(place, sizeof(T), PAGE_EXECUTE_READWRITE, &protection);
    *place = value;
    VirtualProtect(place, sizeof(T), protection, &protection);
}

}  // namespace standins

#pragma once

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <type_traits>

namespace sample {

struct GdiDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
    void operator()(HDC dc) const { DeleteDC(dc); }
};

template <class Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiDeleter>;

// Throws when GDI refused to make the object.
template <class Handle>
GdiObject<Handle> Own(Handle handle) {
    if (!handle)
        throw std::runtime_error("GDI refused to make an object");
    return GdiObject<Handle>(handle);
}

}  // namespace sample

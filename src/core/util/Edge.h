// Tools for the objects that cross the DLL's edge.
#pragma once

#include <exception>
#include <memory>
#include <new>
#include <type_traits>

#include "core/log/Log.h"
#include "vistrel/Abi.h"

namespace tev::gfx {

// Runs the work of an export or of a virtual operation. An exception is logged and becomes `failure`.
template <class Result, class Work>
Result Guarded(const char* name, Result failure, Work&& work) noexcept {
    try {
        return work();
    } catch (const std::exception& error) {
        LogError("%s :: exception: %s", name, error.what());
    } catch (...) {
        LogError("%s :: unknown exception.", name);
    }
    return failure;
}

template <class Work>
void Guarded(const char* name, Work&& work) noexcept {
    Guarded(name, false, [&] {
        work();
        return true;
    });
}

// Runs `work`, the `call` (such as "CopyBitmapImpl()") under the operation `name`. An exception is logged, with what
// it was, and becomes false.
template <class Work>
bool GuardedCall(const char* name, const char* call, Work&& work) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc& error) {
        return Refuse("%s :: %s threw bad_alloc exception: %s.", name, call, error.what());
    } catch (const std::exception& error) {
        return Refuse("%s :: %s threw exception: %s.", name, call, error.what());
    } catch (...) {
        return Refuse("%s :: %s threw an exception.", name, call);
    }
}

// The body of every `Destroy`.
template <class T>
void* DestroyObject(T* object, unsigned flags) {
    static_assert(std::is_final_v<T> || std::has_virtual_destructor_v<T>);
    void* const address = object;
    if (flags & kDestroyAndFree)
        delete object;
    else
        object->~T();
    return address;
}

struct ReleaseDeleter {
    template <class T>
    void operator()(T* object) const {
        object->Release();
    }
};

// Holds a renderer, a surface, a bitmap or a decoder until it is handed to the host.
template <class T>
using unique_gfx = std::unique_ptr<T, ReleaseDeleter>;

template <class T, class... Args>
unique_gfx<T> make_unique_gfx(Args&&... args) {
    return unique_gfx<T>(new T(std::forward<Args>(args)...));
}

}  // namespace tev::gfx

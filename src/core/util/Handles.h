// Owners for what Windows lends.
#pragma once

#include <windows.h>

#include <wrl/client.h>

#include <memory>
#include <type_traits>
#include <utility>

using Microsoft::WRL::ComPtr;

namespace tev::gfx {

template <auto Close>
struct Closer {
    template <class T>
    void operator()(T* handle) const {
        Close(handle);
    }
};

// A handle that is null when there is none.
template <class Handle, auto Close>
using UniqueHandleOf = std::unique_ptr<std::remove_pointer_t<Handle>, Closer<Close>>;

using UniqueHandle = UniqueHandleOf<HANDLE, CloseHandle>;
using UniqueModule = UniqueHandleOf<HMODULE, FreeLibrary>;

template <class GdiHandle>
using UniqueGdiObject = UniqueHandleOf<GdiHandle, DeleteObject>;

template <class Undo>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Undo undo) : undo_(std::move(undo)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() { undo_(); }

private:
    Undo undo_;
};

template <class Proc>
Proc FindProc(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Looks beside this module, beside the application, in the folders that the host has added and in the system folder;
// never in the current directory or along PATH. On failure GetLastError says why.
UniqueModule LoadLibraryByName(const wchar_t* fileName);

// Looks beside this module only.
UniqueModule LoadLibraryBesideModule(const wchar_t* fileName);

}  // namespace tev::gfx

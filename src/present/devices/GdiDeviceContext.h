#pragma once

#include <windows.h>

#include "core/util/Handles.h"

namespace tev::gfx {

// A memory device context with a 24-bit bitmap of its own. Empty, and logged, when either cannot be made.
class GdiDeviceContext {
public:
    GdiDeviceContext() = default;
    GdiDeviceContext(HDC reference, int32_t width, int32_t height);
    GdiDeviceContext(GdiDeviceContext&&) = default;
    GdiDeviceContext& operator=(GdiDeviceContext&& other) noexcept;

    explicit operator bool() const { return dc_ != nullptr; }
    HDC Get() const { return dc_.get(); }

private:
    // The context goes first: a bitmap cannot be deleted while it is selected.
    UniqueGdiObject<HBITMAP> bitmap_;
    UniqueHandleOf<HDC, DeleteDC> dc_;
};

}  // namespace tev::gfx

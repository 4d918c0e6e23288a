// The render windows as the layers below their implementation see them.
#pragma once

#include <windows.h>

#include <memory>

#include "core/Rect.h"
#include "vistrel/VistrelContext.h"

namespace tev::gfx {

// The largest width or height that a window can have, the end of the signed 16-bit range: SetWindowPos cuts a longer
// side down to it.
inline constexpr uint32_t kLargestWindowSide = INT16_MAX;
inline constexpr PixelSize kLargestWindow = {kLargestWindowSide, kLargestWindowSide};

// May outlive its set; its handle is null from then on.
class IWindow {
public:
    virtual ~IWindow() = default;
    virtual bool Init(HWND parent, const RECT& windowRect, const RECT& sessionRect, bool useParent, bool seamless) = 0;
    // Replaces the window by a new one with another handle.
    virtual bool Recreate() = 0;
    virtual bool Resize(int32_t width, int32_t height) = 0;
    virtual void Uninit() = 0;
    virtual HWND GetHwnd() const = 0;
    // The part of the session that it shows.
    virtual RECT GetSessionRect() const = 0;
    // Its place in its parent's client area.
    virtual RECT GetWindowRect() const = 0;
};

class IWindows : public std::enable_shared_from_this<IWindows> {
public:
    virtual ~IWindows() = default;
    virtual bool Init(HWND parent, const SessionLayout& layout, bool singleWindow, bool useParent) = 0;
    virtual bool RecreateWindows() = 0;
    virtual void Terminate() = 0;
    // A child window that covers the application window, or null.
    virtual std::shared_ptr<IWindow> AddSeamlessWindow(HWND application) = 0;
    virtual void RemoveSeamlessWindow(HWND application) = 0;
    virtual void ResizeSeamlessWindow(HWND application, uint16_t width, uint16_t height) = 0;
    virtual size_t GetWindowCount() const = 0;
    // Both are null for an index that the set does not have.
    virtual std::shared_ptr<IWindow> GetWindow(size_t index) = 0;
    virtual std::shared_ptr<IWindow> GetWindowConst(size_t index) const = 0;
};

}  // namespace tev::gfx

#pragma once

#include <atomic>
#include <mutex>

#include "core/IWindows.h"
#include "core/util/Handles.h"
#include "core/util/Locks.h"

namespace tev::gfx {

// A child window that draws nothing itself and turns each paint into a repaint request to the host; or, adopted, the
// parent itself. Made and closed on the window thread.
class Window final : public IWindow {
public:
    ~Window() override { Close(); }

    bool Init(HWND parent, const RECT& windowRect, const RECT& sessionRect, bool useParent, bool seamless) override;
    bool Recreate() override;
    bool Resize(int32_t width, int32_t height) override;
    void Uninit() override;
    HWND GetHwnd() const override { return hwnd_; }
    RECT GetSessionRect() const override;
    RECT GetWindowRect() const override;

    // Destroys the child window and its class. The rectangles stay, for whoever still holds this object, and so does
    // the handle of an adopted parent.
    void Close();

    // Class names count from 1 again.
    static void ResetClassCounter();

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    bool RegisterOwnClass();
    bool Create();
    void Destroy();
    void OnDestroy();
    void FollowParentSize();
    void OnPaint() const;
    void SetRects(const RECT& windowRect, const RECT& sessionRect);

    HWND parent_ = nullptr;
    std::atomic<HWND> hwnd_ = nullptr;
    char className_[40] = {};  // empty while no class is registered
    DWORD ownerThread_ = 0;
    bool adopted_ = false;
    bool seamless_ = false;
    UniqueHandle recreated_;  // lives as long as the window, so that a late signal is harmless

    mutable Mutex rectLock_;
    RECT windowRect_ = {};
    RECT sessionRect_ = {};
};

}  // namespace tev::gfx

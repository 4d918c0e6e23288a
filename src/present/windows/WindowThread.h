// How other threads talk to the window thread.
#pragma once

#include <windows.h>

#include <span>

namespace tev::gfx {

// Posted to a render window.
constexpr UINT WM_GFX_RECREATE_WINDOW = WM_USER + 100;
// Posted to the thread, with the application window in wParam.
constexpr UINT WM_GFX_CREATE_SEAMLESS_WINDOW = WM_USER + 101;
constexpr UINT WM_GFX_DESTROY_SEAMLESS_WINDOW = WM_USER + 102;
constexpr UINT WM_GFX_RESIZE_SEAMLESS_WINDOW = WM_USER + 103;  // lParam: width and height, 16 bits each

// Waits for any of the handles and answers as WaitForMultipleObjects does. Meanwhile it serves the messages sent to the
// caller's own windows, since making or destroying a child window may have to wait for its parent.
DWORD WaitForWindowThread(std::span<const HANDLE> handles, DWORD timeoutMs = INFINITE);

}  // namespace tev::gfx

#pragma once

#include <windows.h>

#include <functional>
#include <thread>

namespace sample {

// Owns the host's windows and pumps their messages. Vistrel puts child windows into them from a thread of its own, and
// so needs their thread to answer while the session's thread is inside one of its calls.
class WindowThread {
public:
    // `onPaint` runs on the window thread.
    explicit WindowThread(std::function<void(HWND)> onPaint);
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;
    ~WindowThread();

    // A black top-level window without a frame, in front of the others.
    HWND Open(const RECT& screenRect);
    void Move(HWND window, const RECT& screenRect);
    void Show(HWND window, bool visible);
    void Close(HWND window);
    // Returns when the window thread has done the work.
    void Run(const std::function<void()>& work);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND Create(HWND parent, DWORD style, const RECT& rect);

    std::function<void(HWND)> onPaint_;
    HWND mailbox_ = nullptr;
    std::thread thread_;
};

}  // namespace sample

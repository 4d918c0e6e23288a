#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "core/IWindows.h"
#include "core/util/Locks.h"
#include "present/windows/Window.h"

namespace tev::gfx {

// The render windows and the seamless child windows, and the one thread on which they all live.
class Windows final : public IWindows {
public:
    ~Windows() override { Terminate(); }

    bool Init(HWND parent, const SessionLayout& layout, bool singleWindow, bool useParent) override;
    bool RecreateWindows() override;
    void Terminate() override;
    std::shared_ptr<IWindow> AddSeamlessWindow(HWND application) override;
    void RemoveSeamlessWindow(HWND application) override;
    void ResizeSeamlessWindow(HWND application, uint16_t width, uint16_t height) override;
    size_t GetWindowCount() const override;
    std::shared_ptr<IWindow> GetWindow(size_t index) override { return GetWindowConst(index); }
    std::shared_ptr<IWindow> GetWindowConst(size_t index) const override;

private:
    // Returns once the window thread has served the request, or has ended.
    void Request(UINT message, HWND application, LPARAM argument = 0);
    bool WaitForAcknowledgement();
    std::shared_ptr<Window> FindSeamlessWindow(HWND application) const;

    // On the window thread.
    static DWORD WINAPI WindowsThread(void* set);
    void Run();
    bool CreateRenderWindows();
    void Serve(const MSG& message);
    void CreateSeamlessWindow(HWND application);
    void DestroySeamlessWindow(HWND application);
    void CloseWindows();

    HWND parent_ = nullptr;
    std::vector<MonitorRects> places_;  // one for each render window
    bool useParent_ = false;
    bool started_ = false;

    // One event acknowledges every request, so there is one request at a time. Never taken by the window thread.
    RecursiveMutex requestLock_;
    UniqueHandle acknowledged_;
    UniqueHandle thread_;
    DWORD threadId_ = 0;

    // Only the window thread changes these.
    mutable Mutex windowsLock_;
    std::vector<std::shared_ptr<Window>> renderWindows_;
    std::map<HWND, std::shared_ptr<Window>> seamlessWindows_;
};

}  // namespace tev::gfx

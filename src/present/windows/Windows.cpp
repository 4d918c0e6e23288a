#include "present/windows/Windows.h"

#include <new>

#include "core/Rect.h"
#include "core/RectReports.h"
#include "core/log/Trace.h"
#include "core/util/Edge.h"
#include "present/windows/WindowThread.h"

namespace tev::gfx {
namespace {

constexpr char kInitName[] = "tev::gfx::Windows::Init";
constexpr char kThreadName[] = "tev::gfx::Windows::WindowsThread";

RECT BoundingBox(const std::vector<MonitorRects>& monitors, RECT MonitorRects::* which) {
    std::vector<RECT> rects;
    for (const MonitorRects& monitor : monitors)
        rects.push_back(monitor.*which);
    return GetBoundingRect(rects);
}

// Window and session coordinates each start at (0, 0) in the result.
std::vector<MonitorRects> PlaceWindows(const std::vector<MonitorRects>& monitors, bool singleWindow) {
    const MonitorRects all = {BoundingBox(monitors, &MonitorRects::window),
                              BoundingBox(monitors, &MonitorRects::session)};
    std::vector<MonitorRects> places = singleWindow ? std::vector{all} : monitors;
    for (MonitorRects& place : places) {
        place.window = Moved(place.window, -int64_t{all.window.left}, -int64_t{all.window.top});
        place.session = Moved(place.session, -int64_t{all.session.left}, -int64_t{all.session.top});
    }
    return places;
}

std::shared_ptr<Window> TryMakeWindow() {
    try {
        return std::make_shared<Window>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

bool Windows::Init(HWND parent, const SessionLayout& layout, bool singleWindow, bool useParent) {
    const std::lock_guard lock(requestLock_);
    parent_ = parent;
    places_ = PlaceWindows(layout.monitors, singleWindow);
    useParent_ = useParent;
    acknowledged_.reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!acknowledged_)
        return Refuse("%s :: CreateEvent failed with last error = %d.", kInitName, GetLastError());
    thread_.reset(CreateThread(nullptr, 0, WindowsThread, this, 0, &threadId_));
    if (!thread_)
        return Refuse("%s :: CreateThread failed with last error = %d.", kInitName, GetLastError());
    if (WaitForAcknowledgement() && started_)
        return true;
    Terminate();
    return false;
}

void Windows::Terminate() {
    const std::lock_guard lock(requestLock_);
    if (const UniqueHandle owned = std::move(thread_)) {
        const HANDLE thread = owned.get();
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        WaitForWindowThread({&thread, 1});
    }
    acknowledged_.reset();
    Window::ResetClassCounter();
}

bool Windows::RecreateWindows() {
    for (size_t index = 0; const std::shared_ptr<IWindow> window = GetWindow(index); ++index) {
        if (!window->Recreate())
            return false;
    }
    return true;
}

std::shared_ptr<IWindow> Windows::AddSeamlessWindow(HWND application) {
    Request(WM_GFX_CREATE_SEAMLESS_WINDOW, application);
    return FindSeamlessWindow(application);
}

void Windows::RemoveSeamlessWindow(HWND application) {
    Request(WM_GFX_DESTROY_SEAMLESS_WINDOW, application);
}

void Windows::ResizeSeamlessWindow(HWND application, uint16_t width, uint16_t height) {
    Request(WM_GFX_RESIZE_SEAMLESS_WINDOW, application, MAKELPARAM(width, height));
}

size_t Windows::GetWindowCount() const {
    const std::lock_guard lock(windowsLock_);
    return renderWindows_.size();
}

std::shared_ptr<IWindow> Windows::GetWindowConst(size_t index) const {
    const std::lock_guard lock(windowsLock_);
    return index < renderWindows_.size() ? renderWindows_[index] : nullptr;
}

std::shared_ptr<Window> Windows::FindSeamlessWindow(HWND application) const {
    const std::lock_guard lock(windowsLock_);
    const auto found = seamlessWindows_.find(application);
    return found != seamlessWindows_.end() ? found->second : nullptr;
}

void Windows::Request(UINT message, HWND application, LPARAM argument) {
    const std::lock_guard lock(requestLock_);
    if (thread_ && application &&
        PostThreadMessageA(threadId_, message, reinterpret_cast<WPARAM>(application), argument))
        WaitForAcknowledgement();
}

bool Windows::WaitForAcknowledgement() {
    const HANDLE handles[] = {acknowledged_.get(), thread_.get()};
    return WaitForWindowThread(handles) == WAIT_OBJECT_0;
}

DWORD WINAPI Windows::WindowsThread(void* set) {
    // A host that frees the DLL without GfxUnloadTable must not take the code from under this thread.
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, kThreadName, &module);
    static_cast<Windows*>(set)->Run();
    FreeLibraryAndExitThread(module, 1);
}

void Windows::Run() {
    // Makes the message queue, which a set of adopted windows would otherwise lack.
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    started_ = Guarded(kThreadName, false, [&] { return CreateRenderWindows(); });
    SetEvent(acknowledged_.get());

    int received = 0;
    while (started_ && (received = GetMessageA(&message, nullptr, 0, 0)) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        Guarded(kThreadName, [&] { Serve(message); });
        if (message.message >= WM_GFX_CREATE_SEAMLESS_WINDOW && message.message <= WM_GFX_RESIZE_SEAMLESS_WINDOW)
            SetEvent(acknowledged_.get());
    }
    if (received < 0)
        TRACE_ERROR("GetMessageA failed", GetLastError());
    CloseWindows();
}

bool Windows::CreateRenderWindows() {
    for (const MonitorRects& place : places_) {
        const std::shared_ptr<Window> window = TryMakeWindow();
        if (!window)
            return Refuse("%s :: window allocation failed.", kThreadName);
        if (!window->Init(parent_, place.window, place.session, useParent_, /*seamless=*/false))
            return Refuse("%s :: Window::Init failed.", kThreadName);
        const std::lock_guard lock(windowsLock_);
        renderWindows_.push_back(window);
    }
    return true;
}

void Windows::Serve(const MSG& message) {
    const auto application = reinterpret_cast<HWND>(message.wParam);
    switch (message.message) {
        case WM_GFX_RECREATE_WINDOW:
            for (const std::shared_ptr<Window>& window : renderWindows_) {
                if (window->GetHwnd() == message.hwnd)
                    window->Recreate();
            }
            break;
        case WM_GFX_CREATE_SEAMLESS_WINDOW:
            CreateSeamlessWindow(application);
            break;
        case WM_GFX_DESTROY_SEAMLESS_WINDOW:
            DestroySeamlessWindow(application);
            break;
        case WM_GFX_RESIZE_SEAMLESS_WINDOW:
            if (const std::shared_ptr<Window> window = FindSeamlessWindow(application))
                window->Resize(LOWORD(message.lParam), HIWORD(message.lParam));
            break;
    }
}

void Windows::CreateSeamlessWindow(HWND application) {
    constexpr char kName[] = "tev::gfx::Windows::CreateSeamlessWindow";
    const std::shared_ptr<Window> window = TryMakeWindow();
    if (!window)
        return LogError("%s :: Seamless window allocation failed.", kName);
    RECT frame = {};
    if (!GetWindowRect(application, &frame))
        return LogError("%s :: GetWindowRect or GetClientRect failed with error = %d.", kName, GetLastError());
    const RECT place = RectFromSize(Width(frame), Height(frame));
    // It covers the application's window, which may be larger than any window that can be made.
    if (!NoLargerThan(SizeOf(place), kLargestWindow)) {
        RefuseSize(kName, SizeOf(place));
        return;
    }
    if (!window->Init(application, place, place, /*useParent=*/false, /*seamless=*/true))
        return LogError("%s :: Seamless Window::Init failed.", kName);

    DestroySeamlessWindow(application);
    const std::lock_guard lock(windowsLock_);
    seamlessWindows_[application] = window;
}

// Closed here, on its own thread, because a render target may hold the object for longer.
void Windows::DestroySeamlessWindow(HWND application) {
    if (const std::shared_ptr<Window> window = FindSeamlessWindow(application))
        window->Close();
    const std::lock_guard lock(windowsLock_);
    seamlessWindows_.erase(application);
}

void Windows::CloseWindows() {
    while (!seamlessWindows_.empty())
        DestroySeamlessWindow(seamlessWindows_.begin()->first);
    for (const std::shared_ptr<Window>& window : renderWindows_)
        window->Close();
    const std::lock_guard lock(windowsLock_);
    renderWindows_.clear();
}

}  // namespace tev::gfx

#include "present/windows/Window.h"

#include "core/Rect.h"
#include "core/host/Host.h"
#include "core/log/Log.h"
#include "present/windows/WindowThread.h"

namespace tev::gfx {
namespace {

constexpr char kModuleName[] = "Vistrel";
constexpr DWORD kRecreateTimeoutMs = 2000;

std::atomic<uint32_t> g_classCounter;

HINSTANCE Application() {
    return GetModuleHandleA(nullptr);
}

}  // namespace

void Window::ResetClassCounter() {
    g_classCounter = 0;
}

bool Window::Init(HWND parent, const RECT& windowRect, const RECT& sessionRect, bool useParent, bool seamless) {
    Uninit();
    if (!parent)
        return false;
    parent_ = parent;
    adopted_ = useParent;
    seamless_ = seamless;
    SetRects(windowRect, sessionRect);
    if (adopted_) {
        hwnd_ = parent;
        return true;
    }
    ownerThread_ = GetCurrentThreadId();
    recreated_.reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    return RegisterOwnClass() && Create();
}

void Window::Uninit() {
    Close();
    hwnd_ = nullptr;
    parent_ = nullptr;
    SetRects({}, {});
}

void Window::Close() {
    Destroy();
    if (className_[0] != '\0')
        UnregisterClassA(className_, Application());
    className_[0] = '\0';
}

bool Window::RegisterOwnClass() {
    const WNDCLASSEXA windowClass = {.cbSize = sizeof(WNDCLASSEXA),
                                     .lpfnWndProc = WindowProc,
                                     .hInstance = Application(),
                                     .lpszClassName = className_};
    // The counter starts again when any set ends, while windows of another may live on under these names.
    do {
        FormatInto(className_, "%s%s%u", kModuleName, seamless_ ? "SeamlessWindow" : "", ++g_classCounter);
        if (RegisterClassExA(&windowClass))
            return true;
    } while (GetLastError() == ERROR_CLASS_ALREADY_EXISTS);
    className_[0] = '\0';
    return Refuse("%s :: RegisterClassEx failed with error = %d.", "tev::gfx::Window::Init", GetLastError());
}

bool Window::Create() {
    constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    const RECT place = GetWindowRect();
    hwnd_ = CreateWindowExA(WS_EX_NOPARENTNOTIFY, className_, nullptr, kStyle, place.left, place.top, Width(place),
                            Height(place), parent_, nullptr, Application(), this);
    return hwnd_ || Refuse("%s :: CreateWindow failed with error = %d.", "tev::gfx::Window::Create", GetLastError());
}

void Window::Destroy() {
    constexpr char kName[] = "tev::gfx::Window::Destroy";
    // An adopted parent is the host's, and goes on showing the picture for whoever still holds this object.
    if (adopted_)
        return;
    const HWND hwnd = hwnd_.exchange(nullptr);
    if (!hwnd)
        return;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    if (DestroyWindow(hwnd))
        LogInfo("%s :: DestroyWindow (%s) succeeded.", kName, className_);
    else
        LogError("%s :: DestroyWindow (%s) failed with error = %d.", kName, className_, GetLastError());
}

bool Window::Recreate() {
    const HANDLE recreated = recreated_.get();
    if (adopted_ || !recreated)
        return false;
    if (GetCurrentThreadId() == ownerThread_) {
        Destroy();
        const bool created = Create();
        SetEvent(recreated);
        return created;
    }
    const HWND hwnd = hwnd_;
    ResetEvent(recreated);
    return hwnd && PostMessageA(hwnd, WM_GFX_RECREATE_WINDOW, 0, 0) &&
           WaitForWindowThread({&recreated, 1}, kRecreateTimeoutMs) == WAIT_OBJECT_0 && hwnd_;
}

bool Window::Resize(int32_t width, int32_t height) {
    if (adopted_)
        return true;
    const RECT place = GetWindowRect();
    SetRects(RectFromPositionSize(place.left, place.top, width, height), GetSessionRect());
    const HWND hwnd = hwnd_;
    return SetWindowPos(hwnd, nullptr, place.left, place.top, width, height, SWP_NOZORDER) ||
           Refuse("%s :: SetWindowPos failed for window %p with error %d.", "tev::gfx::Window::Resize", hwnd,
                  GetLastError());
}

void Window::SetRects(const RECT& windowRect, const RECT& sessionRect) {
    const std::lock_guard lock(rectLock_);
    windowRect_ = windowRect;
    sessionRect_ = sessionRect;
}

RECT Window::GetSessionRect() const {
    const std::lock_guard lock(rectLock_);
    return sessionRect_;
}

RECT Window::GetWindowRect() const {
    const std::lock_guard lock(rectLock_);
    return windowRect_;
}

LRESULT CALLBACK Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    // Only this DLL closes its windows, when their set or their target ends: another program's request is not taken.
    if (message == WM_CLOSE)
        return 0;
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (window && message == WM_DESTROY)
        window->OnDestroy();
    if (!window || message != WM_PAINT)
        return DefWindowProcA(hwnd, message, wParam, lParam);

    if (window->seamless_)
        window->FollowParentSize();
    PAINTSTRUCT paint;
    if (BeginPaint(hwnd, &paint)) {
        window->OnPaint();
        EndPaint(hwnd, &paint);
    } else {
        TRACE_ERROR("BeginPaint failed", GetLastError());
    }
    return 0;
}

// The parent has gone and taken this window along.
void Window::OnDestroy() {
    TRACE_INFO("window destroyed", className_);
    SetWindowLongPtrA(hwnd_.exchange(nullptr), GWLP_USERDATA, 0);
}

void Window::FollowParentSize() {
    RECT parent = {};
    RECT own = {};
    if (::GetWindowRect(parent_, &parent) && ::GetWindowRect(hwnd_, &own) && !HaveSameSize(parent, own))
        Resize(Width(parent), Height(parent));
}

void Window::OnPaint() const {
    const HostPtr<HostRegion> region = CreateHostRegion(GetSessionRect());
    const TebEngHandle engine = GetEngHandle();
    if (!region || !engine)
        return;
    TebRepaintRequest request = {
        .virtualChannel = GetVirtualChannel(), .window = seamless_ ? parent_ : GetHwnd(), .region = region.get()};
    g_host.eng->EngSetInformation(engine, EngInformationClass::Repaint, &request, TebRepaintRequest::kDeclaredSize);
}

}  // namespace tev::gfx

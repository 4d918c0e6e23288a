/*
 * Runs a thread that creates the windows, dispatches their messages and carries out work for other
 * threads. Run sends a pointer to a function to the hidden mailbox window, whose window procedure
 * calls it on that thread, and the public methods reach the windows this way. The constructor
 * returns only when the mailbox exists, and the destructor ends the message loop and joins the
 * thread.
 */
#include "sample/WindowThread.h"

#include <memory>
#include <stdexcept>

namespace sample {
namespace {

constexpr wchar_t kClassName[] = L"SampleHostWindow";
constexpr UINT kRunMessage = WM_APP;

// Wine shows what other threads drew into a window only when the message loop comes round.
constexpr UINT kWakeUpMilliseconds = 15;

}  // namespace

WindowThread::WindowThread(std::function<void(HWND)> onPaint) : onPaint_(std::move(onPaint)) {
    // With CS_OWNDC each window keeps one HDC for its whole life, which SeamlessWindows relies on
    // when it stores the handle.
    const WNDCLASSW windowClass = {.style = CS_OWNDC,
                                   .lpfnWndProc = WindowProc,
                                   .hInstance = GetModuleHandleW(nullptr),
                                   .hCursor = LoadCursor(nullptr, IDC_ARROW),
                                   .hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                                   .lpszClassName = kClassName};
    // For a second WindowThread in the process this fails because the class exists already, and
    // its windows use that class.
    RegisterClassW(&windowClass);

    // Not std::latch, which loses wake-ups in this standard library.
    const std::unique_ptr<void, decltype(&CloseHandle)> started(CreateEventW(nullptr, TRUE, FALSE, nullptr),
                                                                CloseHandle);
    thread_ = std::thread([this, event = started.get()] {
        // Windows belong to the thread that creates them, so the mailbox must be made here for its
        // messages to be dispatched here.
        mailbox_ = Create(HWND_MESSAGE, 0, {});
        // Signalled even when Create failed, or the constructor would wait for ever.
        SetEvent(event);
        if (!mailbox_)
            return;
        SetTimer(mailbox_, 1, kWakeUpMilliseconds, nullptr);
        // The loop ends on WM_QUIT, which gives 0, and on an error, which gives -1.
        for (MSG message; GetMessageW(&message, nullptr, 0, 0) > 0;)
            DispatchMessageW(&message);
    });
    WaitForSingleObject(started.get(), INFINITE);
    if (!mailbox_) {
        // Destroying a std::thread that has not been joined would end the program.
        thread_.join();
        throw std::runtime_error("cannot make a window: is there a display?");
    }
}

// The windows that are still open end with their thread.
WindowThread::~WindowThread() {
    // PostQuitMessage acts on the calling thread's queue, so it has to run on the window thread.
    Run([] { PostQuitMessage(0); });
    thread_.join();
}

HWND WindowThread::Open(const RECT& screenRect) {
    HWND window = nullptr;
    Run([&] { window = Create(nullptr, WS_POPUP | WS_CLIPCHILDREN, screenRect); });
    // Checked after Run, so that the exception starts on the caller's thread and not inside a
    // window procedure.
    if (!window)
        throw std::runtime_error("cannot make a window: is there a display?");
    Show(window, true);
    return window;
}

// Here and in Show the window is painted at once, so that no late erasing wipes out what Vistrel presents next.
void WindowThread::Move(HWND window, const RECT& screenRect) {
    Run([&] {
        MoveWindow(window, screenRect.left, screenRect.top, screenRect.right - screenRect.left,
                   screenRect.bottom - screenRect.top, TRUE);
        UpdateWindow(window);
    });
}

void WindowThread::Show(HWND window, bool visible) {
    Run([&] {
        ShowWindow(window, visible ? SW_SHOWNA : SW_HIDE);
        UpdateWindow(window);
    });
}

void WindowThread::Close(HWND window) {
    // Windows lets only the thread that created a window destroy it.
    Run([&] { DestroyWindow(window); });
}

HWND WindowThread::Create(HWND parent, DWORD style, const RECT& rect) {
    const HWND window = CreateWindowExW(0, kClassName, L"Vistrel", style, rect.left, rect.top, rect.right - rect.left,
                                        rect.bottom - rect.top, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Messages that arrive during CreateWindowExW find no pointer yet, which is why WM_PAINT
    // checks for null.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return window;
}

void WindowThread::Run(const std::function<void()>& work) {
    // SendMessageW returns only after the work is done, so the work may refer to the caller's
    // locals. On the window thread itself it calls the procedure directly.
    SendMessageW(mailbox_, kRunMessage, 0, reinterpret_cast<LPARAM>(&work));
}

LRESULT CALLBACK WindowThread::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kRunMessage:
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            // This pair erases the background and marks the window as painted; without it WM_PAINT
            // would keep coming. The callback follows, so the erasing cannot wipe out what it
            // draws.
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            if (const auto* self = reinterpret_cast<WindowThread*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                self->onPaint_(window);
            return 0;
        }
        case WM_CLOSE:  // the session decides when a window goes
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace sample

// Owns a window that is titled with its command line, until it is terminated.
#include <windows.h>

int main() {
    // The signing script changes this text to make a tampered copy.
    OutputDebugStringA("Untouched");
    CreateWindowW(L"STATIC", GetCommandLineW(), WS_POPUP, 0, 0, 9, 9, nullptr, nullptr, nullptr, nullptr);
    for (MSG message; GetMessageW(&message, nullptr, 0, 0) > 0;)
        DispatchMessageW(&message);
}

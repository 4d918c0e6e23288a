#include "present/windows/WindowThread.h"

#include <algorithm>

namespace tev::gfx {

DWORD WaitForWindowThread(std::span<const HANDLE> handles, DWORD timeoutMs) {
    const auto count = static_cast<DWORD>(handles.size());
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD left = timeoutMs == INFINITE ? INFINITE : timeoutMs - std::min(timeoutMs, GetTickCount() - start);
        const DWORD result = MsgWaitForMultipleObjects(count, handles.data(), FALSE, left, QS_SENDMESSAGE);
        if (result != WAIT_OBJECT_0 + count)
            return result;
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

}  // namespace tev::gfx

// A point in the work of one queue or context, and the two ways to wait for one.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/util/Handles.h"

namespace CopyEngine {

struct FenceSync {
    HANDLE sharedHandle = nullptr;  // owned by the fence object; null unless the point was asked for with sharing
    uint64_t value = 0;
    ComPtr<IUnknown> fence;  // null when there is nothing to wait for
};

constexpr DWORD kFenceTimeoutMs = 2000;

// Waits on the CPU, once the event has been set to fire at `value`; the result is that of WaitForSingleObject. The
// event may also fire for an earlier wait that timed out, so only the fence's own value counts.
template <class Fence>
DWORD WaitForFenceEvent(Fence& fence, uint64_t value, HANDLE event) {
    const uint64_t deadline = GetTickCount64() + kFenceTimeoutMs;
    for (;;) {
        const uint64_t now = std::min<uint64_t>(GetTickCount64(), deadline);
        const DWORD status = WaitForSingleObject(event, static_cast<DWORD>(deadline - now));
        if (fence.GetCompletedValue() >= value)
            return WAIT_OBJECT_0;
        if (status != WAIT_OBJECT_0)
            return status;
    }
}

// The fences that one queue or context waits for on the GPU, each opened once.
template <class Fence>
class AwaitedFences {
public:
    // Room for those of an engine, so that work which has been done is not left out of order for want of memory.
    AwaitedFences() { entries_.reserve(8); }

    // Calls `open(ComPtr<Fence>&)` for the first point of a fence, and `wait(Fence*)` unless an earlier wait covers
    // the point already.
    template <class Open, class Wait>
    HRESULT Await(const FenceSync& point, Open open, Wait wait) {
        auto entry = std::ranges::find(entries_, point.fence.Get(), [](const Entry& e) { return e.origin.Get(); });
        if (entry == entries_.end()) {
            ComPtr<Fence> opened;
            if (const HRESULT result = open(opened); FAILED(result))
                return result;
            entry = entries_.insert(entry, {point.fence, opened, 0});
        }
        if (point.value <= entry->awaited)
            return S_OK;
        const HRESULT result = wait(entry->opened.Get());
        if (SUCCEEDED(result))
            entry->awaited = point.value;
        return result;
    }

private:
    struct Entry {
        ComPtr<IUnknown> origin;  // the key: a handle's value could come back for another fence
        ComPtr<Fence> opened;
        uint64_t awaited;
    };

    std::vector<Entry> entries_;
};

}  // namespace CopyEngine

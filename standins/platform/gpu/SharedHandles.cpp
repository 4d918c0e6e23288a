/*
 * Maps handle values to shared objects, which it refers to only weakly. NT handles and legacy ones
 * share the table and the serial counter, and a stored serial of 0 marks the legacy kind. Closing
 * a handle is not announced here, so lookups test whether it is still open, and sweeps drop the
 * entries that are not.
 */
#include "standins/platform/gpu/SharedHandles.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "standins/platform/calls/Call.h"

namespace standins {
namespace {

// An NT handle is that of a semaphore whose limit is a serial number: that tells it from a later handle of the same
// value.
struct Entry {
    std::weak_ptr<Shareable> object;
    LONG serial = 0;  // 0 for a legacy handle
};

std::map<HANDLE, Entry>& entries = *new std::map<HANDLE, Entry>;
LONG lastSerial = 0x10000;

// A legacy handle counts as open while its object lives. An NT handle is open until it is closed,
// even if its object has gone.
bool IsOpen(HANDLE handle, const Entry& entry) {
    if (entry.serial == 0)
        return !entry.object.expired();
    struct Semaphore {
        LONG count, limit;
    } semaphore;
    static const auto query = reinterpret_cast<LONG (*)(HANDLE, int, Semaphore*, ULONG, ULONG*)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySemaphore")));
    return query(handle, 0, &semaphore, sizeof(semaphore), nullptr) == 0 && semaphore.limit == entry.serial;
}

void ForgetClosedHandles() {
    std::erase_if(entries, [](const auto& entry) { return !IsOpen(entry.first, entry.second); });
}

}  // namespace

HRESULT MakeNtHandle(const std::shared_ptr<Shareable>& object, HANDLE* handle) {
    if (!handle)
        return Misuse("there is no place for the handle");
    *handle = CreateSemaphoreW(nullptr, 0, ++lastSerial, nullptr);
    if (!*handle)
        return E_OUTOFMEMORY;
    // Windows may reuse the value of a closed handle, in which case this replaces the stale entry.
    entries[*handle] = {object, lastSerial};
    return S_OK;
}

HANDLE MakeLegacyHandle(const std::shared_ptr<Shareable>& object) {
    constexpr uint64_t kLegacyBits = 0x40000002;
    ForgetClosedHandles();
    // Serial 0x10001 gives 0x40400042, and the next one 0x40400082.
    const auto handle = reinterpret_cast<HANDLE>(kLegacyBits | uint64_t(++lastSerial) << 6);
    entries[handle] = {object};
    return handle;
}

std::shared_ptr<Shareable> FindShared(HANDLE handle) {
    const auto entry = entries.find(handle);
    return entry != entries.end() && IsOpen(handle, entry->second) ? entry->second.object.lock() : nullptr;
}

int CountOpenNtHandles() {
    ForgetClosedHandles();
    return static_cast<int>(std::ranges::count_if(entries, [](const auto& entry) { return entry.second.serial != 0; }));
}

// Open NT handles stay open for their owners to close; they just lead to nothing any more.
void ForgetSharedHandles() {
    entries.clear();
}

}  // namespace standins

#include "standins/platform/gpu/SharedHandles.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "standins/platform/calls/Call.h"

namespace standins {
namespace {

// An NT handle is that of a small section which holds a serial number: that tells it from a later handle of the same
// value.
struct Entry {
    std::weak_ptr<Shareable> object;
    uint64_t serial = 0;  // 0 for a legacy handle
};

std::map<HANDLE, Entry>& entries = *new std::map<HANDLE, Entry>;
uint64_t lastSerial = 0;

using SerialView = std::unique_ptr<uint64_t, decltype(&UnmapViewOfFile)>;

SerialView MapSerial(HANDLE section, DWORD access) {
    return {static_cast<uint64_t*>(MapViewOfFile(section, access, 0, 0, sizeof(uint64_t))), &UnmapViewOfFile};
}

bool IsOpen(HANDLE handle, const Entry& entry) {
    if (entry.serial == 0)
        return !entry.object.expired();
    const SerialView serial = MapSerial(handle, FILE_MAP_READ);
    return serial && *serial == entry.serial;
}

void ForgetClosedHandles() {
    std::erase_if(entries, [](const auto& entry) { return !IsOpen(entry.first, entry.second); });
}

}  // namespace

HRESULT MakeNtHandle(const std::shared_ptr<Shareable>& object, HANDLE* handle) {
    if (!handle)
        return Misuse("there is no place for the handle");
    ForgetClosedHandles();
    *handle = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(uint64_t), nullptr);
    const SerialView serial = MapSerial(*handle, FILE_MAP_WRITE);
    if (!serial)
        return E_OUTOFMEMORY;
    *serial = ++lastSerial;
    entries[*handle] = {object, *serial};
    return S_OK;
}

HANDLE MakeLegacyHandle(const std::shared_ptr<Shareable>& object) {
    constexpr uint64_t kLegacyBits = 0x40000002;
    ForgetClosedHandles();
    const auto handle = reinterpret_cast<HANDLE>(kLegacyBits | ++lastSerial << 6);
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

void ForgetSharedHandles() {
    entries.clear();
}

}  // namespace standins

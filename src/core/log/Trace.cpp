#include "core/log/Trace.h"

#include <wmistr.h>
// evntrace.h needs wmistr.h before it.
#include <evntprov.h>
#include <evntrace.h>

#include <atomic>

namespace tev::gfx {
namespace {

// What a trace consumer needs to find the provider and to name its flags.
[[gnu::used]] constexpr struct {
    GUID control = {0x3C9A41D7, 0x58E2, 0x4B6F, {0xA1, 0x0D, 0x92, 0x7E, 0x64, 0xB3, 0x1F, 0xC8}};
    const wchar_t* name = L"TebClient_DriversVd_Vdqw";
    const wchar_t* flags =
        L"WTR_ERROR WTR_INFO WTR_PRIVATE WTR_ENTRYEXIT WTR_PROFILE WTR_UNITTEST WTR_WARNING WTR_FAILURE "
        L"WTR_STARTEND WTR_LOADUNLOAD WTR_NOISE WTR_METRICS TC_COMMON";
} kProvider;

constexpr GUID kTraceGuid = {0x8E05F6B2, 0x1D73, 0x4A98, {0xB4, 0x2C, 0x07, 0xDA, 0x59, 0x6E, 0x83, 0xF1}};

// Written by the control callback on the system's thread, read by every trace site.
struct TraceBlock {
    std::atomic<TRACEHANDLE> logger;
    std::atomic<uint32_t> flags;
    std::atomic<uint8_t> level;
};

TraceBlock g_block;
std::atomic<const TraceBlock*> g_registeredBlock;
std::atomic<bool> g_registrationDone;
TRACEHANDLE g_registration;

ULONG WINAPI ControlCallback(WMIDPREQUESTCODE request, void* /*context*/, ULONG* /*size*/, void* buffer) {
    if (request != WMI_ENABLE_EVENTS && request != WMI_DISABLE_EVENTS)
        return ERROR_INVALID_PARAMETER;
    const TRACEHANDLE logger = request == WMI_ENABLE_EVENTS ? GetTraceLoggerHandle(buffer) : 0;
    g_block.logger = logger;
    g_block.level = logger ? GetTraceEnableLevel(logger) : 0;
    g_block.flags = logger ? GetTraceEnableFlags(logger) : 0;
    return ERROR_SUCCESS;
}

// Registered for as long as the module is loaded; nothing is ever written to it.
class SelfDescribingProvider {
public:
    SelfDescribingProvider() noexcept {
        static constexpr GUID kId = {0x61F4B8A3, 0xC20E, 0x4D17, {0x8B, 0x59, 0xE6, 0x30, 0xAD, 0x74, 0x02, 0x9C}};
        const int kEventProviderSetTraits = 2;  // newer than the MinGW headers
        if (EventRegister(&kId, nullptr, nullptr, &handle_) == ERROR_SUCCESS)
            EventSetInformation(handle_, static_cast<EVENT_INFO_CLASS>(kEventProviderSetTraits), &traits_,
                                sizeof(traits_));
    }
    ~SelfDescribingProvider() { EventUnregister(handle_); }

private:
    struct [[gnu::packed]] Traits {
        uint16_t size = sizeof(Traits);
        char name[17] = "Pemdex_YstCommon";
    } traits_;
    REGHANDLE handle_ = 0;
} g_selfDescribingProvider;

}  // namespace

void RegisterTraceProvider() {
    if (g_registrationDone.exchange(true))
        return;
    TRACE_GUID_REGISTRATION traceClass = {&kTraceGuid, nullptr};
    if (RegisterTraceGuidsW(ControlCallback, nullptr, &kProvider.control, 1, &traceClass, nullptr, nullptr,
                            &g_registration) == ERROR_SUCCESS)
        g_registeredBlock = &g_block;
}

void UnregisterTraceProvider() {
    if (g_registeredBlock.exchange(nullptr))
        UnregisterTraceGuids(g_registration);
}

bool IsTraceEnabled(TraceFlag flag, uint8_t level) {
    const TraceBlock* block = g_registeredBlock;
    return block && block->logger != 0 && (block->flags & static_cast<uint32_t>(flag)) != 0 && block->level >= level;
}

void WriteTraceFields(const GUID& file, uint16_t message, std::initializer_list<TraceField> fields) {
    static std::atomic<uint32_t> lastSequenceNumber;
    const uint32_t identity[] = {message, ++lastSequenceNumber};

    // The system adds the time stamp and the process and thread ids.
    struct {
        EVENT_TRACE_HEADER header;
        MOF_FIELD fields[MAX_MOF_FIELDS];
    } event = {};
    size_t count = 0;
    event.fields[count++] = {reinterpret_cast<ULONG64>(identity), sizeof(identity), 0};
    for (const TraceField& field : fields) {
        if (count < MAX_MOF_FIELDS)
            event.fields[count++] = {reinterpret_cast<ULONG64>(field.data), static_cast<ULONG>(field.size), 0};
    }
    event.header.Size = static_cast<USHORT>(sizeof(event.header) + count * sizeof(MOF_FIELD));
    event.header.Guid = file;
    event.header.Flags = WNODE_FLAG_TRACED_GUID | WNODE_FLAG_USE_MOF_PTR;
    TraceEvent(g_block.logger, &event.header);
}

}  // namespace tev::gfx

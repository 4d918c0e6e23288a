#include "tests/support/TraceCapture.h"

#include <windows.h>

#include <wmistr.h>
// evntrace.h needs wmistr.h before it.
#include <evntrace.h>

#include <span>
#include <string>

#include "core/log/Trace.h"

namespace test {
namespace {

constexpr TRACEHANDLE kSession = 0x7E57;

// The provider registers once in a process, so its control callback is kept for every later capture.
WMIDPREQUEST g_control;
std::vector<std::string> g_firstFields;

ULONG KeepControl(WMIDPREQUEST control, void* /*context*/, const GUID* /*guid*/, ULONG /*count*/,
                  TRACE_GUID_REGISTRATION* /*classes*/, const wchar_t* /*image*/, const wchar_t* /*resource*/,
                  TRACEHANDLE* registration) {
    g_control = control;
    *registration = kSession;
    return ERROR_SUCCESS;
}

// The first field is the message's identity; the second is what it is about.
ULONG KeepMessage(TRACEHANDLE /*session*/, EVENT_TRACE_HEADER* header) {
    const std::span fields(reinterpret_cast<const MOF_FIELD*>(header + 1),
                           (header->Size - sizeof(*header)) / sizeof(MOF_FIELD));
    if (fields.size() > 1)
        g_firstFields.emplace_back(reinterpret_cast<const char*>(fields[1].DataPtr), fields[1].Length);
    return ERROR_SUCCESS;
}

}  // namespace

TraceCapture::TraceCapture() {
    const auto hook = [&](const char* name, auto* replacement) {
        hooks_.push_back(std::make_unique<standins::ExportHook>(L"advapi32.dll", name, replacement));
    };
    hook("RegisterTraceGuidsW", &KeepControl);
    hook("GetTraceLoggerHandle", +[](void* /*buffer*/) { return kSession; });
    hook("GetTraceEnableFlags", +[](TRACEHANDLE /*session*/) { return ~ULONG{0}; });
    hook("GetTraceEnableLevel", +[](TRACEHANDLE /*session*/) { return UCHAR{0xFF}; });
    hook("TraceEvent", &KeepMessage);
    tev::gfx::RegisterTraceProvider();
    g_firstFields.clear();
    if (g_control)
        g_control(WMI_ENABLE_EVENTS, nullptr, nullptr, nullptr);
}

TraceCapture::~TraceCapture() {
    if (g_control)
        g_control(WMI_DISABLE_EVENTS, nullptr, nullptr, nullptr);
}

size_t TraceCapture::Count(std::string_view first) const {
    const std::string field = std::string(first) + '\0';
    return std::ranges::count(g_firstFields, field);
}

}  // namespace test

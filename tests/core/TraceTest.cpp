// Wine accepts a trace provider but never enables one, so the test plays the system's part.
#include <gtest/gtest.h>
#include <wmistr.h>
// evntrace.h needs wmistr.h before it.
#include <evntrace.h>

#include "core/log/Report.h"
#include "standins/platform/hooks/ExportHook.h"

namespace tev::gfx {
namespace {

// Stands in for the trace functions of advapi32: the hooks keep the provider's callback and record
// what reaches TraceEvent. NumbersHeard sets the flags and the level before it calls that
// callback, because the hooks answer from those globals, and returns the numbers of the messages
// that two log lines leave behind.
constexpr TRACEHANDLE kLogger = 77;
using Fields = std::vector<std::string>;

struct Message {
    GUID file;
    uint32_t number;
    Fields fields;
};

WMIDPREQUEST g_callback;
int g_registrations;
ULONG g_flags;
UCHAR g_level;
std::vector<Message> g_messages;

ULONG Register(WMIDPREQUEST callback, void*, const GUID*, ULONG, TRACE_GUID_REGISTRATION*, const wchar_t*,
               const wchar_t*, TRACEHANDLE*) {
    g_callback = callback;
    ++g_registrations;
    return ERROR_SUCCESS;
}

ULONG Record(TRACEHANDLE logger, EVENT_TRACE_HEADER* header) {
    EXPECT_EQ(logger, kLogger);
    // The fields lie directly behind the header, and header->Size covers both, so what is left
    // after the header gives their number.
    const std::span fields(reinterpret_cast<MOF_FIELD*>(header + 1),
                           (header->Size - sizeof(*header)) / sizeof(MOF_FIELD));
    // The first field points to the message number; the rest are the arguments, kept as raw bytes
    // with their terminators.
    Message& message = g_messages.emplace_back(Message{header->Guid, *reinterpret_cast<uint32_t*>(fields[0].DataPtr)});
    for (const MOF_FIELD& field : fields.subspan(1))
        message.fields.emplace_back(reinterpret_cast<const char*>(field.DataPtr), field.Length);
    return ERROR_SUCCESS;
}

// What reaches a session with these settings when one line is logged on each sink.
std::vector<uint32_t> NumbersHeard(ULONG flags, UCHAR level) {
    g_flags = flags;
    g_level = level;
    EXPECT_EQ(g_callback(WMI_ENABLE_EVENTS, nullptr, nullptr, nullptr), 0u);
    g_messages.clear();
    LogInfo("info");
    LogError("error");
    std::vector<uint32_t> numbers;
    for (const Message& message : g_messages)
        numbers.push_back(message.number);
    return numbers;
}

TEST(Trace, FollowsItsControlCallback) {
    using namespace std::string_literals;
    using Numbers = std::vector<uint32_t>;
    const standins::ExportHook hooks[] = {
        {L"advapi32.dll", "RegisterTraceGuidsW", &Register},
        {L"advapi32.dll", "UnregisterTraceGuids", +[](TRACEHANDLE) -> ULONG { return --g_registrations; }},
        {L"advapi32.dll", "GetTraceLoggerHandle", +[](void*) { return kLogger; }},
        {L"advapi32.dll", "GetTraceEnableFlags", +[](TRACEHANDLE) { return g_flags; }},
        {L"advapi32.dll", "GetTraceEnableLevel", +[](TRACEHANDLE) { return g_level; }},
        {L"advapi32.dll", "TraceEvent", &Record},
    };
    RegisterTraceProvider();
    // A second registration must not reach the system, so the count stays 1.
    RegisterTraceProvider();
    ASSERT_EQ(g_registrations, 1);
    int evaluated = 0;
    // With no session listening, the macro must not even evaluate its arguments.
    TRACE_ERROR(++evaluated);
    EXPECT_EQ(evaluated, 0);

    // Level 8 is one too low for both lines. At level 9, flag 0x1 lets the error through as 11 and
    // flag 0x2 the information as 10.
    EXPECT_EQ(NumbersHeard(0x3, 8), Numbers{});
    EXPECT_EQ(NumbersHeard(0x1, 9), Numbers{11});
    EXPECT_EQ(NumbersHeard(0x2, 9), Numbers{10});
    EXPECT_EQ(NumbersHeard(0xB, 9), (Numbers{10, 11}));
    EXPECT_EQ(g_messages.back().fields, Fields{"error\0"s});

    TRACE_ENTRY_EXIT("below its level");
    TRACE_INFO(uint8_t{5}, int64_t{6}, L"w", static_cast<const char*>(nullptr));
    // The entry message is dropped at level 9, so TRACE_INFO comes third, after the two of
    // NumbersHeard.
    ASSERT_EQ(g_messages.size(), 3u);
    EXPECT_NE(g_messages[2].file, g_messages[1].file);
    // A uint8_t goes out widened to four bytes, and a null string as the text NULL.
    EXPECT_EQ(g_messages[2].fields, (Fields{"\5\0\0\0"s, "\6\0\0\0\0\0\0\0"s, "w\0\0\0"s, "NULL\0"s}));
    ReportD3DErrorW("f", HRESULT(0x88761234), "call");
    EXPECT_EQ(g_messages.back().fields, (Fields{"f\0"s, "call\0"s, "\x34\x12\x76\x88"s, "N\0U\0L\0L\0\0\0"s}));

    EXPECT_EQ(g_callback(WMI_REGINFO, nullptr, nullptr, nullptr), ULONG{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(g_callback(WMI_DISABLE_EVENTS, nullptr, nullptr, nullptr), 0u);
    EXPECT_FALSE(IsTraceEnabled(TraceFlag::Error, 0));

    UnregisterTraceProvider();
    EXPECT_EQ(g_registrations, 0);
    // g_callback outlives the registration, so it can still be called, but nothing may be sent any
    // more.
    EXPECT_EQ(NumbersHeard(0x3, 9), Numbers{});
}

}  // namespace
}  // namespace tev::gfx

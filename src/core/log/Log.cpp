#include "core/log/Log.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "core/log/Trace.h"

namespace tev::gfx {
namespace {

constexpr uint16_t kInfoMessage = 10;
constexpr uint16_t kErrorMessage = 11;

void WriteLine(const char* text, TraceFlag flag, uint16_t message) {
    OutputDebugStringA(text ? text : "");
    OutputDebugStringA("\n");
    if (IsTraceEnabled(flag, kTraceLevelMessage))
        WriteTrace(TraceFileGuid(__FILE_NAME__), message, text);
}

}  // namespace

void FormatUnchecked(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(buffer, size, format, args) < 0)
        buffer[0] = '\0';
    va_end(args);
}

void DefaultLogInfoSink(const char* text) {
    WriteLine(text, TraceFlag::Info, kInfoMessage);
}

void DefaultLogErrorSink(const char* text) {
    WriteLine(text, TraceFlag::Error, kErrorMessage);
}

void DebuggerSink(const char* text) {
    OutputDebugStringA(text);
}

}  // namespace tev::gfx

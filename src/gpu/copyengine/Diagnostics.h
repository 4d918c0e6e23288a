// The copy engine reports to the trace and to the debugger output. Its callers decide what reaches the log.
#pragma once

#include <windows.h>

#include <d3d12.h>

#include <string>

#include "core/log/Log.h"
#include "core/log/Trace.h"

namespace CopyEngine {

template <class... Args>
void DebugLog(tev::gfx::FormatFor<Args...> format, Args... args) {
    tev::gfx::LogMessage(tev::gfx::DebuggerSink, format, args...);
}

// Traces the outcome of an operation of the named object when it is a failure, and passes it on.
inline HRESULT Traced(const char* operation, const std::string& name, HRESULT result) {
    if (FAILED(result)) [[unlikely]]
        TRACE_ERROR(operation, name, result);
    return result;
}

// The same, with a line for the debugger that takes the three values.
inline HRESULT Traced(const char* operation, const std::string& name, HRESULT result,
                      tev::gfx::FormatFor<const char*, const char*, HRESULT> line) {
    if (FAILED(Traced(operation, name, result))) [[unlikely]]
        DebugLog<const char*, const char*, HRESULT>(line, operation, name.c_str(), result);
    return result;
}

std::wstring Utf8ToWide(const std::string& text);

void SetDebugName(ID3D12Object& object, const std::string& name);

}  // namespace CopyEngine

#pragma once

#include "core/log/Format.h"

namespace tev::gfx {

using LogSink = void (*)(const char* text);

// Both write to the debugger output and to a trace session that listens.
void DefaultLogInfoSink(const char* text);
void DefaultLogErrorSink(const char* text);

// A null sink silences its channel.
inline LogSink LogInfoSink = DefaultLogInfoSink;
inline LogSink LogErrorSink = DefaultLogErrorSink;

// Allocates nothing and throws nothing, on any thread.
template <class... Args>
void LogMessage(LogSink sink, FormatFor<Args...> format, Args... args) {
    char text[kMaxLineSize];
    FormatInto(text, format, args...);
    if (sink)
        sink(text);
}

template <class... Args>
void LogInfo(FormatFor<Args...> format, Args... args) {
    LogMessage(LogInfoSink, format, args...);
}

template <class... Args>
void LogError(FormatFor<Args...> format, Args... args) {
    LogMessage(LogErrorSink, format, args...);
}

// The main path's way out: `return Refuse("%s :: ...", kName);`
template <class... Args>
bool Refuse(FormatFor<Args...> format, Args... args) {
    LogError(format, args...);
    return false;
}

// A sink that writes to the debugger output alone, and adds no line break.
void DebuggerSink(const char* text);

}  // namespace tev::gfx

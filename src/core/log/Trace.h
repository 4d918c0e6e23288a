// The classic event-trace provider. A message is known by its source file and its line, and carries its arguments as
// separate fields: TRACE_ERROR("no device for surface", id). With no session listening, no argument is evaluated.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace tev::gfx {

enum class TraceFlag : uint32_t { Error = 0x1, Info = 0x2, EntryExit = 0x8 };

constexpr uint8_t kTraceLevelMessage = 9;
constexpr uint8_t kTraceLevelEntryExit = 12;

// Once per process; later calls do nothing.
void RegisterTraceProvider();
void UnregisterTraceProvider();

bool IsTraceEnabled(TraceFlag flag, uint8_t level);

// Refers to its value, which must outlive it.
struct TraceField {
    TraceField(const char* text) : data(text ? text : "NULL"), size(std::strlen(text ? text : "NULL") + 1) {}
    TraceField(const wchar_t* text)
        : data(text ? text : L"NULL"), size((std::wcslen(text ? text : L"NULL") + 1) * sizeof(wchar_t)) {}
    TraceField(const std::string& text) : TraceField(text.c_str()) {}
    TraceField(const std::wstring& text) : TraceField(text.c_str()) {}

    template <class T>
        requires(std::is_trivially_copyable_v<T> && !std::is_convertible_v<T, const char*> &&
                 !std::is_convertible_v<T, const wchar_t*>)
    TraceField(const T& value) : data(&value), size(sizeof(T)) {}

    const void* data;
    size_t size;
};

consteval GUID TraceFileGuid(std::string_view file) {
    uint32_t hash = 2166136261;  // FNV-1a
    for (const char character : file)
        hash = (hash ^ static_cast<uint8_t>(character)) * 16777619;
    return {hash, 0x7B1E, 0x4C52, {0x9D, 0x36, 0x5A, 0xE0, 0x41, 0x8F, 0xC7, 0x23}};
}

void WriteTraceFields(const GUID& file, uint16_t message, std::initializer_list<TraceField> fields);

template <class... Args>
void WriteTrace(const GUID& file, uint16_t message, const Args&... args) {
    // Integers travel as 4 or 8 bytes.
    const auto widened = []<class T>(const T& value) -> decltype(auto) {
        if constexpr (std::is_integral_v<T> && sizeof(T) < 4)
            return int32_t{value};
        else
            return value;
    };
    WriteTraceFields(file, message, {TraceField(widened(args))...});
}

}  // namespace tev::gfx

#define VISTREL_TRACE(flag, level, ...)                                                              \
    do {                                                                                             \
        if (::tev::gfx::IsTraceEnabled(::tev::gfx::TraceFlag::flag, ::tev::gfx::level)) [[unlikely]] \
            ::tev::gfx::WriteTrace(::tev::gfx::TraceFileGuid(__FILE_NAME__), __LINE__, __VA_ARGS__); \
    } while (false)

#define TRACE_ERROR(...) VISTREL_TRACE(Error, kTraceLevelMessage, __VA_ARGS__)
#define TRACE_INFO(...) VISTREL_TRACE(Info, kTraceLevelMessage, __VA_ARGS__)
#define TRACE_ENTRY_EXIT(...) VISTREL_TRACE(EntryExit, kTraceLevelEntryExit, __VA_ARGS__)

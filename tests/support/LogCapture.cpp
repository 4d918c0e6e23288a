/*
 * Gathers debugger output in one global string by way of a vectored exception handler. The mutex
 * guards that string, since any thread may write output while a test reads it.
 */
#include "tests/support/LogCapture.h"

#include <mutex>

namespace test {
namespace {

std::mutex g_mutex;
std::string g_text;

// OutputDebugStringA offers its text to a debugger as an exception.
LONG CALLBACK OnException(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    if (record.ExceptionCode != DBG_PRINTEXCEPTION_C)
        return EXCEPTION_CONTINUE_SEARCH;
    const std::lock_guard lock(g_mutex);
    g_text += reinterpret_cast<const char*>(record.ExceptionInformation[1]);
    // Marks the exception as handled, so OutputDebugStringA() returns normally to its caller.
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

LogCapture::LogCapture() {
    // The string outlives each capture, so old text is dropped before the handler starts adding.
    Clear();
    handler_ = AddVectoredExceptionHandler(TRUE, OnException);
}

LogCapture::~LogCapture() {
    RemoveVectoredExceptionHandler(handler_);
}

std::string LogCapture::Text() const {
    const std::lock_guard lock(g_mutex);
    return g_text;
}

size_t LogCapture::Count(std::string_view part) const {
    const std::string text = Text();
    size_t count = 0;
    // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

testing::AssertionResult LogCapture::Has(std::string_view part) const {
    return testing::AssertionResult(Count(part) > 0) << "the log is:\n" << Text();
}

void LogCapture::Clear() {
    const std::lock_guard lock(g_mutex);
    g_text.clear();
}

}  // namespace test

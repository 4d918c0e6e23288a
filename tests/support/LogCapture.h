#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace test {

// Collects what the process writes to the debugger output while it lives: the log of the loaded DLL, and that of code
// linked into the test. One at a time.
class LogCapture {
public:
    LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture();

    std::string Text() const;
    size_t Count(std::string_view part) const;
    // Either way the result carries the whole log, for the message of a failed check.
    testing::AssertionResult Has(std::string_view part) const;
    void Clear();

private:
    void* handler_;
};

}  // namespace test

#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "standins/platform/hooks/ExportHook.h"

namespace test {

// While it lives, the trace provider of the code that is linked into the test is on for every flag and level, and its
// messages come here. One at a time; it cannot be copied, as its hooks cannot.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();

    // Of the messages whose first field is this text.
    size_t Count(std::string_view first) const;

private:
    std::vector<std::unique_ptr<standins::ExportHook>> hooks_;
};

}  // namespace test

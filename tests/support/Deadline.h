#pragma once

#include <windows.h>

#include <cstdio>
#include <thread>

#include "core/util/Handles.h"

namespace test {

// Ends the program, failed, when what runs in its scope does not return, rather than leave it until the launcher's
// timeout. The work stays on the test's thread: a texture of the hybrid present device that was let go of on another
// thread was seen never to return here.
class Deadline {
public:
    explicit Deadline(const char* work)
        : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), watch_([this, work] {
              if (WaitForSingleObject(done_.get(), kLimitMs) == WAIT_OBJECT_0)
                  return;
              std::fprintf(stderr, "%s did not return within %lu ms\n", work, kLimitMs);
              std::fflush(stderr);
              TerminateProcess(GetCurrentProcess(), 1);
          }) {}

    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    ~Deadline() {
        SetEvent(done_.get());
        watch_.join();
    }

private:
    static constexpr DWORD kLimitMs = 20000;

    tev::gfx::UniqueHandle done_;
    std::thread watch_;
};

}  // namespace test

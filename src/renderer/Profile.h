#pragma once

#include <chrono>
#include <utility>

#include "vistrel/Statistics.h"

namespace tev::gfx {

// Times one call. Its start is kept in a word of the caller's, which is 0 while nothing is being timed.
class ProfileCall {
public:
    // Null times nothing, and reads no clock.
    explicit ProfileCall(uint64_t* startNanoseconds) : start_(startNanoseconds) {
        if (start_)
            *start_ = Now();
    }

    // The whole milliseconds since the start; 0 when a call that shares the word has ended meanwhile.
    uint64_t End() {
        const uint64_t start = start_ ? std::exchange(*start_, 0) : 0;
        return start != 0 ? (Now() - start) / 1'000'000 : 0;
    }

private:
    static uint64_t Now() {
        return std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    uint64_t* start_;
};

// Adds the length of its life to the drawing time. Lives under the renderer lock; of nested scopes the innermost
// counts.
class [[nodiscard]] Profile {
public:
    explicit Profile(GfxStatistics* statistics)
        : counter_(statistics ? &statistics->drawingTime : nullptr),
          call_(counter_ ? &counter_->startNanoseconds : nullptr) {}

    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    ~Profile() {
        if (counter_)
            counter_->milliseconds += call_.End();
    }

private:
    GfxStatistics::TimeCounter* counter_;
    ProfileCall call_;
};

}  // namespace tev::gfx

#pragma once

#include <chrono>

#include "vistrel/Statistics.h"

namespace tev::gfx {

// Adds the whole milliseconds of its life to the drawing time. Lives under the renderer lock; of nested scopes the
// innermost counts.
class [[nodiscard]] Profile {
public:
    explicit Profile(GfxStatistics* statistics) : counter_(statistics ? &statistics->drawingTime : nullptr) {
        if (counter_)
            counter_->startNanoseconds = Now();
    }

    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    ~Profile() {
        if (!counter_ || counter_->startNanoseconds == 0)
            return;
        counter_->milliseconds += (Now() - counter_->startNanoseconds) / 1'000'000;
        counter_->startNanoseconds = 0;
    }

private:
    static uint64_t Now() {
        return std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    GfxStatistics::TimeCounter* counter_;
};

}  // namespace tev::gfx

#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace standins {

// A step of one timeline. Ticks are counted across all timelines, so a lane can pass from a dead one to a new one.
struct Moment {
    size_t lane = 0;
    uint64_t tick = 0;
};

// A vector clock: for each timeline, the last step that is certain to be finished when some point is reached.
class Clock {
public:
    bool Covers(Moment moment) const { return moment.tick <= (moment.lane < ticks_.size() ? ticks_[moment.lane] : 0); }

    bool Covers(const Clock& other) const {
        for (size_t lane = 0; lane < other.ticks_.size(); ++lane) {
            if (!Covers(Moment{lane, other.ticks_[lane]}))
                return false;
        }
        return true;
    }

    void Add(Moment moment) {
        ticks_.resize(std::max(ticks_.size(), moment.lane + 1));
        ticks_[moment.lane] = std::max(ticks_[moment.lane], moment.tick);
    }

    void Add(const Clock& other) {
        for (size_t lane = 0; lane < other.ticks_.size(); ++lane)
            Add(Moment{lane, other.ticks_[lane]});
    }

private:
    std::vector<uint64_t> ticks_;
};

// The work that the program has seen finish. What has finished without its looking does not count.
inline Clock& CpuClock() {
    static Clock& clock = *new Clock;
    return clock;
}

}  // namespace standins

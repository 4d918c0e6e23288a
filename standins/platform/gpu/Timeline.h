#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "standins/platform/calls/State.h"
#include "standins/platform/gpu/Clock.h"

namespace standins {

// One stream of GPU work: a Direct3D 12 queue, or a Direct3D 11 immediate context. A step first runs, which moves its
// pixels, and later retires, which lets the CPU see that it has; both happen as late as possible.
class Timeline : public Listed<Timeline>, public std::enable_shared_from_this<Timeline> {
public:
    struct Step {
        std::function<void()> run;
        std::function<void()> retire;
    };

    explicit Timeline(const char* name);
    ~Timeline();

    const char* Name() const { return name_; }

    // Begins new work, which comes after all that the CPU has seen finish.
    void Advance();
    Moment Now() const { return now_; }
    const Clock& Finished() const { return finished_; }  // what is certain to be done by the end of that work

    // Queues a step as part of the current work.
    void Submit(Step step);

    // Makes later work come after `moment` of `other`, at which `clock` was finished.
    void WaitFor(const std::weak_ptr<Timeline>& other, Moment moment, const Clock& clock);

    void RunThrough(uint64_t tick = UINT64_MAX);
    void RetireThrough(uint64_t tick = UINT64_MAX);  // only runs the steps while the fences are stalled

private:
    struct QueuedStep {
        uint64_t tick;
        Step step;
    };

    void RetireOldest();

    const char* name_;
    Moment now_;
    Clock finished_;
    std::deque<QueuedStep> steps_;
    size_t stepsRun_ = 0;
};

}  // namespace standins

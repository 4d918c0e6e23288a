#include "standins/platform/gpu/Timeline.h"

#include <set>
#include <utility>

namespace standins {
namespace {

// No GPU falls behind without limit.
constexpr size_t kMaxBacklog = 512;

uint64_t lastTick = 0;

}  // namespace

Timeline::Timeline(const char* name) : name_(name) {
    std::set<size_t> taken;
    ForEach([&](const Timeline& other) {
        if (&other != this)
            taken.insert(other.now_.lane);
    });
    while (taken.contains(now_.lane))
        ++now_.lane;
}

// As on Windows, the last Release of a queue or a device waits for its work.
Timeline::~Timeline() {
    RunThrough();
    while (!steps_.empty())
        RetireOldest();
    CpuClock().Add(finished_);
}

void Timeline::Advance() {
    now_.tick = ++lastTick;
    finished_.Add(now_);
    finished_.Add(CpuClock());
}

void Timeline::Submit(Step step) {
    steps_.push_back({now_.tick, std::move(step)});
    if (steps_.size() > kMaxBacklog)
        RetireThrough(steps_.front().tick);
}

void Timeline::WaitFor(const std::weak_ptr<Timeline>& other, Moment moment, const Clock& clock) {
    Advance();
    finished_.Add(clock);
    const auto follow = [other, moment](void (Timeline::*through)(uint64_t)) {
        return [=] {
            if (const auto timeline = other.lock())
                (*timeline.*through)(moment.tick);
        };
    };
    Submit({.run = follow(&Timeline::RunThrough), .retire = follow(&Timeline::RetireThrough)});
}

// A step can lead back here, by way of another timeline, so each leaves the queue before it acts.
void Timeline::RunThrough(uint64_t tick) {
    while (stepsRun_ < steps_.size() && steps_[stepsRun_].tick <= tick) {
        if (const auto run = std::exchange(steps_[stepsRun_++].step.run, nullptr))
            run();
    }
}

void Timeline::RetireThrough(uint64_t tick) {
    const auto keepAlive = weak_from_this().lock();
    RunThrough(tick);
    while (!TheState().faults.AreFencesStalled() && !steps_.empty() && steps_.front().tick <= tick)
        RetireOldest();
}

void Timeline::RetireOldest() {
    const auto retire = std::move(steps_.front().step.retire);
    steps_.pop_front();
    --stepsRun_;
    if (retire)
        retire();
}

}  // namespace standins

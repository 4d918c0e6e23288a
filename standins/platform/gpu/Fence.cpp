/*
 * Keeps a fence as a queue of signals that are submitted but not yet reached, in rising order of
 * value. A signal enters the queue in SignalFrom and leaves it in Reach, when the timeline that
 * made it retires the step. Waits by the GPU are handed to the waiting timeline, while waits by
 * the CPU make the signalling timeline retire its work. What the CPU learns on the way goes into
 * CpuClock, which orders later work after it.
 */
#include "standins/platform/gpu/Fence.h"

#include <algorithm>
#include <utility>

#include "standins/platform/calls/Call.h"

namespace standins {
namespace {

// A program that asks so often without signalling in between is waiting by polling.
constexpr int kPollsThatMakeAWait = 1000;

}  // namespace

HRESULT Fence::SignalFrom(Timeline& timeline, uint64_t value) {
    // An equal value is accepted; only a lower one is refused. UINT64_MAX is what LoseDevice
    // leaves behind.
    if (value < (pending_.empty() ? reached_ : pending_.back()).value)
        return reached_.value == UINT64_MAX ? DXGI_ERROR_DEVICE_REMOVED : Uncovered("a fence that is set back");
    fruitlessPolls_ = 0;
    // The signal needs a tick of its own before Now and Finished are recorded, or it would share
    // that of the work before it.
    timeline.Advance();
    pending_.push_back({value, timeline.weak_from_this(), timeline.Now(), timeline.Finished()});
    // The step holds a shared pointer, so the fence outlives its pending signals.
    timeline.Submit({.retire = [self = shared_from_this(), value] { self->Reach(value); }});
    ServeEvents();
    return S_OK;
}

HRESULT Fence::HoldUp(Timeline& timeline, uint64_t value) {
    const Signal* signal = FirstToReach(value);
    if (!signal)
        return Hazard("the GPU waits for a fence value that nothing is to signal");
    timeline.WaitFor(signal->timeline, signal->moment, signal->finished);
    return S_OK;
}

uint64_t Fence::GetCompletedValue() {
    if (!pending_.empty() && ++fruitlessPolls_ >= kPollsThatMakeAWait)
        FinishThrough(pending_.back().value);
    // Whoever reads the value also knows that the work before that signal is done.
    CpuClock().Add(reached_.finished);
    return reached_.value;
}

HRESULT Fence::SetEventOnCompletion(uint64_t value, HANDLE event) {
    if (!event)
        return Uncovered("a wait without an event");
    // The fence waits with its own duplicate, so the caller may close the original handle.
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), event, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return Misuse("the event is not valid");
    events_.push_back({value, {copy, &CloseHandle}});
    ServeEvents();
    return S_OK;
}

HRESULT Fence::CreateSharedHandle(HANDLE* handle) {
    return shared_ ? MakeNtHandle(shared_from_this(), handle) : Misuse("the fence was not made to be shared");
}

void Fence::ServeEvents() {
    // Retiring a step drops its shared pointer to the fence, which could be the last one.
    const auto keepAlive = shared_from_this();
    for (const PendingEvent& pending : events_)
        FinishThrough(pending.value);
    std::erase_if(events_, [this](const PendingEvent& pending) {
        if (pending.value > reached_.value)
            return false;
        CpuClock().Add(reached_.finished);
        SetEvent(pending.event.get());
        return true;
    });
}

void Fence::LoseDevice() {
    pending_.clear();
    reached_.value = UINT64_MAX;
    ServeEvents();
}

const Fence::Signal* Fence::FirstToReach(uint64_t value) const {
    if (reached_.value >= value)
        return &reached_;
    // With 3, 5 and 8 pending, a wait for 4 is met by the signal of 5.
    const auto signal = std::ranges::lower_bound(pending_, value, {}, &Signal::value);
    return signal == pending_.end() ? nullptr : &*signal;
}

void Fence::FinishThrough(uint64_t value) {
    const Signal* signal = FirstToReach(value);
    if (const auto timeline = signal ? signal->timeline.lock() : nullptr)
        timeline->RetireThrough(signal->moment.tick);
}

void Fence::Reach(uint64_t value) {
    for (; !pending_.empty() && pending_.front().value <= value; pending_.pop_front())
        reached_ = std::move(pending_.front());
}

}  // namespace standins

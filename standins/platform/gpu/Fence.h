#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <vector>

#include "standins/platform/gpu/SharedHandles.h"
#include "standins/platform/gpu/Timeline.h"

namespace standins {

// What is behind an ID3D11Fence or an ID3D12Fence, and behind both when it is shared.
class Fence : public Shareable, public Listed<Fence>, public std::enable_shared_from_this<Fence> {
public:
    Fence(uint64_t initialValue, bool shared) : shared_(shared), reached_{.value = initialValue} {}

    HRESULT SignalFrom(Timeline& timeline, uint64_t value);
    HRESULT HoldUp(Timeline& timeline, uint64_t value);

    uint64_t GetCompletedValue();
    HRESULT SetEventOnCompletion(uint64_t value, HANDLE event);
    HRESULT CreateSharedHandle(HANDLE* handle);

    // Finishes the work that events wait for, as far as it is submitted and the fences are not stalled.
    void ServeEvents();

    // As on Windows, the fence of a removed device has reached every value.
    void LoseDevice();

private:
    struct Signal {
        uint64_t value = 0;
        std::weak_ptr<Timeline> timeline;
        Moment moment;
        Clock finished;
    };

    struct PendingEvent {
        uint64_t value;
        std::unique_ptr<void, decltype(&CloseHandle)> event;
    };

    const Signal* FirstToReach(uint64_t value) const;
    void FinishThrough(uint64_t value);
    void Reach(uint64_t value);

    bool shared_;
    Signal reached_;
    std::deque<Signal> pending_;
    std::vector<PendingEvent> events_;
    int fruitlessPolls_ = 0;
};

}  // namespace standins

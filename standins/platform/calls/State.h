#pragma once

#include <wrl/client.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "standins/platform/Platform.h"
#include "standins/platform/calls/Faults.h"
#include "standins/platform/calls/WatchList.h"
#include "standins/platform/hooks/MethodHooks.h"

namespace standins {

using Microsoft::WRL::ComPtr;

// What belongs to one Platform. It lasts until the next begins, so that objects which outlive theirs do no harm.
struct State {
    PlatformOptions options;
    MethodHooks hooks;
    Faults faults;
    WatchList objects;
    Counters counters;
    std::unordered_map<const char*, uint64_t> callCounts;
    std::vector<std::string> misuse;
};

State& TheState();
void BeginState(PlatformOptions options);

// Guards all that the stand-ins keep. It is Wine's own recursive Direct3D lock: Wine holds that when it calls back into
// the stand-ins, so any other would be taken in both orders.
class GraphicsLock {
public:
    GraphicsLock();
    GraphicsLock(const GraphicsLock&) = delete;
    GraphicsLock& operator=(const GraphicsLock&) = delete;
    ~GraphicsLock();
};

// Work of the stand-ins' own that no call of the program encloses.
struct OwnWork {
    GraphicsLock lock;
    Unobserved unobserved;
};

// Lets a class list its living objects, oldest first.
template <class T>
class Listed {
public:
    Listed(const Listed&) = delete;
    Listed& operator=(const Listed&) = delete;

    // An object may go while another is visited.
    template <class Visit>
    static void ForEach(Visit visit) {
        for (Listed* object : std::vector(living_)) {
            if (std::ranges::find(living_, object) != living_.end())
                visit(static_cast<T&>(*object));
        }
    }

    template <class Predicate>
    static bool Any(Predicate predicate) {
        return std::ranges::any_of(living_, [&](Listed* object) { return predicate(static_cast<T&>(*object)); });
    }

protected:
    Listed() { living_.push_back(this); }
    ~Listed() { std::erase(living_, this); }

private:
    static inline std::vector<Listed*>& living_ = *new std::vector<Listed*>;
};

}  // namespace standins

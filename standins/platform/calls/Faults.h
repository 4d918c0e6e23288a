#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "standins/platform/Platform.h"
#include "standins/platform/calls/CallName.h"

namespace standins {

// Decides which of the program's calls fail.
class Faults {
public:
    // An empty name matches every call.
    void Add(std::string name, HRESULT result, FaultRange range);
    void SetOutOfMemory(bool outOfMemory) { outOfMemory_ = outOfMemory; }
    void SetFencesStalled(bool stalled);
    void Clear();

    // S_OK lets the call go ahead.
    HRESULT ResultFor(const CallName& call);

    bool AreFencesStalled() const { return fencesStalled_; }

    // Once a fault may have kept the program from ordering or awaiting its work, it is not blamed for the lack.
    bool AreHazardsExcused() const { return hazardsExcused_; }
    void ExcuseHazards() { hazardsExcused_ = true; }

private:
    struct Rule {
        std::string name;
        HRESULT result;
        FaultRange range;
    };

    std::vector<Rule> rules_;
    bool outOfMemory_ = false;
    bool fencesStalled_ = false;
    bool hazardsExcused_ = false;
};

// What a call on a removed device gives; S_OK for one that works all the same.
HRESULT ResultOnRemovedDevice(const CallName& call);

}  // namespace standins

/*
 * Checks each new use of a texture against the remembered ones and reports a hazard when nothing
 * orders the two, then remembers the new use as well.
 */
#include "standins/platform/gpu/AccessLog.h"

#include <algorithm>
#include <string>

#include "standins/platform/calls/Call.h"
#include "standins/platform/gpu/Picture.h"

namespace standins {
namespace {

constexpr size_t kMaxEntries = 128;

std::string Describe(const char* timeline, const RECT& area, Access access) {
    return std::string(access == Access::Write ? "a write" : "a read") + " of {" + std::to_string(area.left) + ", " +
           std::to_string(area.top) + ", " + std::to_string(area.right) + ", " + std::to_string(area.bottom) + "} on " +
           timeline;
}

}  // namespace

void AccessLog::Note(const Timeline& timeline, const RECT& area, Access access) {
    // Two reads never conflict. If the earlier write has tick 7 on lane 1 and this timeline's
    // clock holds only 5 there, the write is not certain to be done, so overlapping areas are a
    // race.
    const auto race = std::ranges::find_if(entries_, [&](const Entry& earlier) {
        return !timeline.Finished().Covers(earlier.moment) && Overlap(area, earlier.area) &&
               (access == Access::Write || earlier.access == Access::Write);
    });
    if (race != entries_.end()) {
        Hazard(Describe(timeline.Name(), area, access) + " does not wait for " +
               Describe(race->timeline, race->area, race->access));
    }
    // The oldest use makes room, so the log compares with at most 128 earlier ones.
    if (entries_.size() == kMaxEntries)
        entries_.pop_front();
    entries_.push_back({timeline.Now(), timeline.Name(), area, access});
}

}  // namespace standins

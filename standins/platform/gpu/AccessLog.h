#pragma once

#include <windows.h>

#include <deque>

#include "standins/platform/gpu/Timeline.h"

namespace standins {

enum class Access { Read, Write };

// The latest uses of one texture, by all timelines. It finds every pair that touches the same pixels with no fence
// between them, also when the order in which they happened to run gave the right picture.
class AccessLog {
public:
    void Note(const Timeline& timeline, const RECT& area, Access access);

private:
    struct Entry {
        Moment moment;
        const char* timeline;
        RECT area;
        Access access;
    };

    std::deque<Entry> entries_;
};

}  // namespace standins

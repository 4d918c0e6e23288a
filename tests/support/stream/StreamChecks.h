// A seeded random stream of commands drives a session's surfaces (the primary and two that are made here) and the
// model alike, in frames of a few commands. A failure names the seed, the frame and its commands.
#pragma once

#include "tests/support/Session.h"
#include "tests/support/stream/StreamProfile.h"

namespace test {

// After each frame, every surface's GfxBitmap brings a copy up to date. It copies only the dirty rectangles, so one
// that is missing or too small shows as well as a wrong pixel.
testing::AssertionResult StreamReadsBack(Session& session, const StreamProfile& profile, uint32_t seed, int frames);

// After each frame, the screen comes to show the primary surface.
testing::AssertionResult StreamShows(Session& session, const StreamProfile& profile, uint32_t seed, int frames);

}  // namespace test

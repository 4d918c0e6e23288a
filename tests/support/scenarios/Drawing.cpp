/*
 * Runs random drawing commands on a session and compares a model with what is read back from it
 * and with what is shown.
 */
#include "tests/support/scenarios/Scenarios.h"
#include "tests/support/stream/StreamChecks.h"

namespace test {

bool Drawing::Link() {
    return true;
}

TEST_P(Drawing, RandomCommandsReadBackAsTheModelSays) {
    Start({.width = 203, .height = 151});
    EXPECT_TRUE(StreamReadsBack(*session, GetParam().profile, 1, 400));
}

TEST_P(Drawing, RandomCommandsShowAsTheModelSays) {
    Start({.width = 203, .height = 151});
    EXPECT_TRUE(StreamShows(*session, GetParam().profile, 2, 100));
}

}  // namespace test

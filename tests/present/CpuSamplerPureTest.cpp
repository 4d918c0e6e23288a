#include <gtest/gtest.h>

#include <climits>

#include "present/overlays/CpuSampler.h"

namespace tev::gfx {
namespace {

TEST(TicksToMilliseconds, CountsExactlyAtAnyFrequency) {
    const struct {
        int64_t frequency;
        int64_t ticks;
        int64_t milliseconds;
    } cases[] = {
        // The ACPI timer: a counter of whole kilohertz would gain more than half a second an hour.
        {3'579'545, 3'579'545, 1000},
        {3'579'545, 3'579'545LL * 3600, 3'600'000},
        {3'579'545, 1'789'772, 499},
        {3'579'545, 3'579'545LL * 86'400 * 365, 31'536'000'000},
        // A counter slower than a millisecond: each tick is almost two.
        {512, 1, 1},
        {512, 512, 1000},
        {512, 1023, 1998},
        {1, 7, 7000},
        {1000, 123'456'789, 123'456'789},
        {10'000'000, 9'999, 0},
        {10'000'000, 10'000, 1},
        {10'000'000, INT64_MAX, 922'337'203'685'477},
        {14'318'180, 14'318'179, 999},
    };
    for (const auto& [frequency, ticks, milliseconds] : cases) {
        SCOPED_TRACE(testing::Message() << ticks << " ticks at " << frequency << " Hz");
        EXPECT_EQ(TicksToMilliseconds(ticks, frequency), milliseconds);
    }
}

// Against the product taken in wider arithmetic, near the ends of the range as well.
TEST(TicksToMilliseconds, NeverOverflows) {
    for (const int64_t frequency :
         {int64_t{1}, int64_t{999}, int64_t{3'579'545}, int64_t{2'148'437'500}, int64_t{1'000'000'000'007}}) {
        for (int64_t ticks = INT64_MAX; ticks > 0; ticks /= 3) {
            SCOPED_TRACE(testing::Message() << ticks << " ticks at " << frequency << " Hz");
            const __int128 exact = static_cast<__int128>(ticks) * 1000 / frequency;
            if (exact <= INT64_MAX)
                EXPECT_EQ(TicksToMilliseconds(ticks, frequency), static_cast<int64_t>(exact));
        }
    }
}

}  // namespace
}  // namespace tev::gfx

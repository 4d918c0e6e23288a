/*
 * Times pieces of work against each other and prints the ratio of their medians, with a verdict
 * where there is a target. Compare does both steps for a pair; callers that need more rounds, or a
 * check between timing and printing, call MedianSeconds and PrintRatio themselves.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

using Work = std::function<void()>;

// Median seconds of one call of each piece of work. They take turns, so that a busy machine slows them alike.
inline std::vector<double> MedianSeconds(const std::vector<Work>& works, int rounds = 31) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::vector<double>> samples(works.size());
    for (const Work& warmUp : works)
        warmUp();
    for (int round = 0; round < rounds; ++round) {
        for (size_t turn = 0; turn < works.size(); ++turn) {
            // The starting piece shifts by one each round: two pieces run as 0, 1 and then 1, 0,
            // so neither is always first.
            const size_t index = (turn + round) % works.size();
            const Clock::time_point start = Clock::now();
            works[index]();
            samples[index].push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
    }
    std::vector<double> medians;
    for (std::vector<double>& times : samples) {
        std::ranges::sort(times);
        // The middle of 31 samples is index 15. There must be at least one round, or nothing could
        // be indexed.
        medians.push_back(times[times.size() / 2]);
    }
    return medians;
}

constexpr double kNoTarget = 0;

inline void PrintRatio(const char* name, double seconds, double baselineSeconds, double target = kNoTarget) {
    const double ratio = seconds / baselineSeconds;
    std::printf("  %-58s %6.2fx  (%9.3f ms / %9.3f ms)", name, ratio, seconds * 1e3, baselineSeconds * 1e3);
    // A ratio equal to the target still meets it.
    if (target != kNoTarget)
        std::printf("  target %.2f %s", target, ratio <= target ? "met" : "MISSED");
    std::printf("\n");
    std::fflush(stdout);
}

inline void Compare(const char* name, const Work& subject, const Work& baseline, double target = kNoTarget) {
    const std::vector<double> seconds = MedianSeconds({subject, baseline});
    PrintRatio(name, seconds[0], seconds[1], target);
}

}  // namespace bench

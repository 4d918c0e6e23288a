// The panel's two CPU figures. Each is measured at most once a second; in between its last value is given, and the
// record is left alone. Safe on any thread.
#pragma once

#include <cstdint>

#include "vistrel/Statistics.h"

namespace tev::gfx {

// Milliseconds of the performance counter.
int64_t GetTickCountMs();

// Whole milliseconds in `ticks` of a counter that runs at `frequency` ticks a second, which need not be a multiple of
// 1000. Whole seconds are taken apart from the rest, so that no product can overflow.
constexpr int64_t TicksToMilliseconds(int64_t ticks, int64_t frequency) {
    constexpr int64_t kMillisecondsPerSecond = 1000;
    return ticks / frequency * kMillisecondsPerSecond + ticks % frequency * kMillisecondsPerSecond / frequency;
}

// Takes the readings that the next measurements count from, at every call; when no call has, the first measurement
// takes them. Each figure keeps its one-second rhythm.
void InitCpuUsageSampler();

// The record may be null.
int16_t GetTotalCpuUsage(SessionStatistics* record);
int16_t GetProcessCpuUsage(SessionStatistics* record);

// The share of all processors' time, from 0 to 100. The wall clock may stand still or be set back: that gives 0.
int16_t CpuPercent(int64_t busyTime, int64_t elapsedTime, uint32_t processors);

}  // namespace tev::gfx

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "present/overlays/CpuSampler.h"

namespace tev::gfx {
namespace {

constexpr int16_t kUnwritten = -1;

int64_t ToCount(const FILETIME& time) {
    return int64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
}

// Kernel and user time of this process, and the wall clock, in 100 ns.
struct Times {
    static Times Now() {
        FILETIME wall, created, ended, kernel, user;
        GetSystemTimeAsFileTime(&wall);
        EXPECT_TRUE(GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user));
        return {ToCount(kernel) + ToCount(user), ToCount(wall)};
    }

    int64_t busy = 0;
    int64_t wall = 0;
};

uint32_t Processors() {
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    return system.dwNumberOfProcessors;
}

// Keeps every processor busy until the process has used `time` of processor time since `from`, so that its share is
// well above a percent however many processors there are and whatever else runs.
void KeepBusy(const Times& from, std::chrono::milliseconds time) {
    const int64_t until = from.busy + std::chrono::duration_cast<std::chrono::nanoseconds>(time).count() / 100;
    std::atomic<bool> done = false;
    std::vector<std::jthread> threads;
    for (uint32_t i = 1; i < Processors(); ++i) {
        threads.emplace_back([&] {
            while (!done) {
            }
        });
    }
    while (Times::Now().busy < until) {
    }
    done = true;
}

// Returns once a process measurement is due, whenever the sampler measured last: it has it measure now and waits out
// the second after that.
void AwaitProcessMeasurement() {
    SessionStatistics record = {};
    for (record.processCpuPercent = kUnwritten; record.processCpuPercent == kUnwritten; Sleep(10))
        GetProcessCpuUsage(&record);
    const int64_t measured = GetTickCountMs();
    while (GetTickCountMs() - measured < 1000)
        Sleep(10);
}

// Whatever the sampler measured before, in this test or another, the next measurement counts from the initialisation.
TEST(CpuSampler, TheProcessFigureAfterAnInitialisationCountsFromIt) {
    AwaitProcessMeasurement();
    const Times before = Times::Now();
    InitCpuUsageSampler();
    const Times initialised = Times::Now();
    KeepBusy(initialised, std::chrono::milliseconds(300));
    const Times beforeSample = Times::Now();
    SessionStatistics record = {};
    record.processCpuPercent = kUnwritten;
    const int16_t percent = GetProcessCpuUsage(&record);
    const Times after = Times::Now();
    ASSERT_EQ(record.processCpuPercent, percent) << "measured, not the last value given again";
    const uint32_t processors = Processors();
    EXPECT_GE(percent, CpuPercent(beforeSample.busy - initialised.busy, after.wall - before.wall, processors) - 1);
    EXPECT_LE(percent, CpuPercent(after.busy - before.busy, beforeSample.wall - initialised.wall, processors) + 1);
    EXPECT_GT(percent, 0);
}

TEST(CpuSampler, GivesAShareOfAllProcessorsWhateverTheClockDid) {
    EXPECT_EQ(CpuPercent(1000, 1000, 8), 12);
    EXPECT_EQ(CpuPercent(156'250, 0, 8), 0);
    EXPECT_EQ(CpuPercent(156'250, -1000, 8), 0);
    EXPECT_EQ(CpuPercent(156'250, 1, 8), 100);
}

TEST(CpuSampler, CountsMillisecondsOfThePerformanceCounter) {
    LARGE_INTEGER frequency = {};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_GT(frequency.QuadPart, 0);
    const auto milliseconds = [&](const LARGE_INTEGER& counter) {
        return static_cast<int64_t>(__int128{counter.QuadPart} * 1000 / frequency.QuadPart);
    };
    LARGE_INTEGER before = {};
    QueryPerformanceCounter(&before);
    const int64_t ms = GetTickCountMs();
    LARGE_INTEGER after = {};
    QueryPerformanceCounter(&after);
    EXPECT_GE(ms, milliseconds(before) - 1);
    EXPECT_LE(ms, milliseconds(after) + 1);
}

TEST(CpuSampler, MeasuresEachFigureAtMostOnceASecondAndOnlyThenWritesTheRecord) {
    using Clock = std::chrono::steady_clock;
    for (const auto& [sample, field] : {std::pair{&GetTotalCpuUsage, &SessionStatistics::machineCpuPercent},
                                        std::pair{&GetProcessCpuUsage, &SessionStatistics::processCpuPercent}}) {
        SessionStatistics record = {};
        Clock::time_point beforeFirst;
        int16_t first = 0;
        for (record.*field = kUnwritten; record.*field == kUnwritten; first = sample(&record))
            beforeFirst = Clock::now();
        EXPECT_EQ(record.*field, first);

        record.*field = kUnwritten;
        int16_t value = sample(&record);
        for (; record.*field == kUnwritten; value = sample(&record)) {
            ASSERT_EQ(value, first);
            Sleep(10);
        }
        EXPECT_EQ(record.*field, value);
        // A busy machine only makes this longer.
        EXPECT_GT(Clock::now() - beforeFirst, std::chrono::milliseconds(990));
    }
}

}  // namespace
}  // namespace tev::gfx

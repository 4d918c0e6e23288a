#include "present/overlays/CpuSampler.h"

#include <windows.h>

#include <pdh.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "core/util/Locks.h"

namespace tev::gfx {
namespace {

constexpr int64_t kMillisecondsPerSecond = 1000;
constexpr char kMachineCounter[] = "\\Processor(_Total)\\% Processor Time";

int64_t ToCount(const FILETIME& time) {
    return int64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
}

int16_t ToPercent(double value) {
    return static_cast<int16_t>(value > 0 ? std::min(value, 100.0) : 0);
}

// The query is never closed: that would have to happen under the loader lock.
class MachineLoad {
public:
    MachineLoad() {
        // By its English name, the counter is found whatever the system's language.
        if (PdhOpenQueryA(nullptr, 0, &query_) == ERROR_SUCCESS &&
            PdhAddEnglishCounterA(query_, kMachineCounter, 0, &counter_) == ERROR_SUCCESS)
            Start();
    }

    void Start() {
        if (counter_)
            PdhCollectQueryData(query_);
    }

    int16_t Measure() {
        PDH_FMT_COUNTERVALUE load = {};
        const bool measured = counter_ && PdhCollectQueryData(query_) == ERROR_SUCCESS &&
                              PdhGetFormattedCounterValue(counter_, PDH_FMT_DOUBLE, nullptr, &load) == ERROR_SUCCESS;
        return ToPercent(measured ? load.doubleValue : 0);
    }

private:
    PDH_HQUERY query_ = nullptr;
    PDH_HCOUNTER counter_ = nullptr;
};

class ProcessLoad {
public:
    ProcessLoad() {
        SYSTEM_INFO system = {};
        GetSystemInfo(&system);
        processors_ = system.dwNumberOfProcessors;
        Start();
    }

    void Start() { Measure(); }

    int16_t Measure() {
        FILETIME wall, created, ended, kernel, user;
        GetSystemTimeAsFileTime(&wall);
        if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user))
            return 0;
        const int64_t busy = ToCount(kernel) + ToCount(user);
        const int16_t percent = CpuPercent(busy - busy_, ToCount(wall) - wall_, processors_);
        busy_ = busy;
        wall_ = ToCount(wall);
        return percent;
    }

private:
    uint32_t processors_ = 0;
    int64_t busy_ = 0;
    int64_t wall_ = 0;
};

// A load that is measured at most once a second.
template <class Load>
class Figure {
public:
    // Takes the readings that the next measurement counts from. The rhythm stays as it is.
    void Start() {
        const std::lock_guard lock(mutex_);
        load_.Start();
    }

    // `field` may be null.
    int16_t Sample(int16_t* field) {
        const std::lock_guard lock(mutex_);
        const int64_t now = GetTickCountMs();
        if (measuredAt_ && now - *measuredAt_ < kMillisecondsPerSecond)
            return percent_;
        measuredAt_ = now;
        percent_ = load_.Measure();
        if (field)
            *field = percent_;
        return percent_;
    }

private:
    Mutex mutex_;
    Load load_;
    std::optional<int64_t> measuredAt_;
    int16_t percent_ = 0;
};

struct CpuUsageSampler {
    Figure<MachineLoad> machine;
    Figure<ProcessLoad> process;
};

// The first call takes the readings that the first measurements start from.
CpuUsageSampler& Sampler() {
    static CpuUsageSampler sampler;
    return sampler;
}

}  // namespace

int64_t GetTickCountMs() {
    static const int64_t frequency = [] {
        LARGE_INTEGER frequency = {};
        QueryPerformanceFrequency(&frequency);
        return std::max<int64_t>(frequency.QuadPart, 1);
    }();
    LARGE_INTEGER ticks = {};
    QueryPerformanceCounter(&ticks);
    return TicksToMilliseconds(ticks.QuadPart, frequency);
}

void InitCpuUsageSampler() {
    CpuUsageSampler& sampler = Sampler();
    sampler.machine.Start();
    sampler.process.Start();
}

int16_t GetTotalCpuUsage(SessionStatistics* record) {
    return Sampler().machine.Sample(record ? &record->machineCpuPercent : nullptr);
}

int16_t GetProcessCpuUsage(SessionStatistics* record) {
    return Sampler().process.Sample(record ? &record->processCpuPercent : nullptr);
}

int16_t CpuPercent(int64_t busyTime, int64_t elapsedTime, uint32_t processors) {
    if (elapsedTime <= 0 || processors == 0)
        return 0;
    return ToPercent(100.0 * static_cast<double>(busyTime) / static_cast<double>(elapsedTime) / processors);
}

}  // namespace tev::gfx

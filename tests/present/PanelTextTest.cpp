#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "core/log/Format.h"
#include "present/devices/PresentDevice.h"
#include "present/overlays/CpuSampler.h"

namespace tev::gfx {
namespace {

using Lines = std::vector<std::string>;

constexpr int16_t kUnwritten = -1;

class PanelText : public testing::Test, StatisticsSource {
protected:
    PanelText() {
        SetProcessDPIAware();
        context_.SetSessionLayout({.dpiScaled = 1, .width = 1920, .height = 1080});
        context_.SetStatisticsSource(this);
    }

    void* Destroy(unsigned) override { return this; }
    SessionStatistics* GetSessionStatistics() override { return offered_; }

    GfxRenderContext context_;
    SessionStatistics record_ = {};
    SessionStatistics* offered_ = &record_;
};

TEST_F(PanelText, ShowsTheHostsFiguresInSevenLines) {
    record_ = {.frames = 4711,
               .bytesReceived = 1'572'864,
               .bytesPerSecond = 300 * 1024 + 1023,
               .decoderLabel = "ctx",
               .hardwareDecoders = 65535,
               .softwareDecoders = 2,
               .transport = 2,
               .lossy = 1};
    *context_.GetStatistics() = {
        .rendererType = RendererType::D3D9, .tt = 4, .dt = 1.25f, .rt = 2.5f, .ft = 0.125f, .frameRate = 60};
    context_.SetProfile(1);
    context_.SetColorMode(Colorspace10Bit);

    // Built until both CPU figures have been measured anew, which puts them into the record.
    Lines lines;
    for (record_.machineCpuPercent = record_.processCpuPercent = kUnwritten;
         record_.machineCpuPercent == kUnwritten || record_.processCpuPercent == kUnwritten;)
        lines = PresentDevice::BuildInstrumentationText(context_);
    EXPECT_EQ(lines, (Lines{"Session Size: 1920 x 1080, dpi: scaled",
                            Format("cpu_o: %d%%, cpu_w: %d%%", record_.machineCpuPercent, record_.processCpuPercent),
                            "dt: 1.250, rt: 2.500, ft: 0.125, tt: 4.000", "#frames: 4711, frame rate: 60",
                            "data recv: 1.500 MB, @ 300 KB/s", "disp: d3d9, ctx: 65537 (hw: 65535, sw: 2)",
                            "BPC: 10, Transport: KOF  Lossy"}));
}

TEST_F(PanelText, TakesTheOtherFormsAndStopsAtTheEndOfAFullLabel) {
    record_ = {.bytesReceived = 1'048'575, .hardwareDecoders = 0x4141, .transport = 9};
    std::memset(record_.decoderLabel, 'x', sizeof record_.decoderLabel);

    const Lines lines = PresentDevice::BuildInstrumentationText(context_);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "Profiling: Not enabled");
    EXPECT_EQ(lines[4], "data recv: 1023 KB, @ 0 KB/s");
    EXPECT_EQ(lines[5], "disp: d3d9Hybrid, " + std::string(32, 'x') + ": 16705 (hw: 16705, sw: 0)");
    EXPECT_EQ(lines[6], "BPC: 8, Transport: Unknown ");
}

TEST_F(PanelText, IsEmptyWithoutARecordOrASource) {
    offered_ = nullptr;
    EXPECT_EQ(PresentDevice::BuildInstrumentationText(context_), Lines{});
    context_.SetStatisticsSource(nullptr);
    EXPECT_EQ(PresentDevice::BuildInstrumentationText(context_), Lines{});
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
    InitCpuUsageSampler();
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

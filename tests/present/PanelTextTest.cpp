#include <gtest/gtest.h>

#include <cstring>

#include "core/log/Format.h"
#include "present/devices/PresentDevice.h"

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

}  // namespace
}  // namespace tev::gfx

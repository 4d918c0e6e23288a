/*
 * Builds the text of the instrumentation panel, one string per line, from the render context and
 * the session's statistics record. BuildInstrumentationText fetches both and gives up early if
 * there is no record; the small helpers each format one line through Line, which bounds its
 * length. The order of the strings is the order of the lines.
 */
#include "core/log/Format.h"
#include "core/system/SystemInfo.h"
#include "present/devices/PresentDevice.h"
#include "present/overlays/CpuSampler.h"

namespace tev::gfx {
namespace {

// Size of the stack buffer in which a line is formatted, terminator included.
constexpr size_t kLineSize = 128;
constexpr uint32_t kKiB = 1 << 10;
constexpr uint32_t kMiB = 1 << 20;

template <class... Args>
std::string Line(FormatFor<Args...> format, Args... args) {
    char text[kLineSize];
    FormatInto(text, format, args...);
    return text;
}

std::string CpuLine(SessionStatistics& record) {
    // Sampled in its own statement because C++ does not fix the order in which arguments are
    // evaluated, and both calls work on the same record.
    const int16_t machine = GetTotalCpuUsage(&record);
    return Line("cpu_o: %d%%, cpu_w: %d%%", machine, GetProcessCpuUsage(&record));
}

std::string TimesLine(const GfxStatistics& times) {
    return Line("dt: %.3f, rt: %.3f, ft: %.3f, tt: %.3f", times.dt, times.rt, times.ft, times.tt);
}

std::string DataLine(const SessionStatistics& record) {
    // Whole KB, rounded down: 2,047 bytes per second shows as 1.
    const uint32_t rate = record.bytesPerSecond / kKiB;
    // From 1 MiB the total switches to fractions: 1,572,864 bytes reads "1.500 MB", while 524,288
    // reads "512 KB".
    if (record.bytesReceived >= kMiB)
        return Line("data recv: %.3f MB, @ %d KB/s", static_cast<double>(record.bytesReceived) / kMiB, rate);
    return Line("data recv: %d KB, @ %d KB/s", record.bytesReceived / kKiB, rate);
}

std::string DisplayLine(const SessionStatistics& record, RendererType renderer) {
    // The host may fill the label to its last byte.
    const std::string label(record.decoderLabel, strnlen(record.decoderLabel, sizeof record.decoderLabel));
    return Line("disp: %s, %s: %d (hw: %d, sw: %d)", GetRendererTypeName(renderer), label.c_str(),
                record.hardwareDecoders + record.softwareDecoders, record.hardwareDecoders, record.softwareDecoders);
}

}  // namespace

std::vector<std::string> PresentDevice::BuildInstrumentationText(GfxRenderContext& context) {
    StatisticsSource* const source = context.GetStatisticsSource();
    SessionStatistics* const record = source ? source->GetSessionStatistics() : nullptr;
    // No statistics source, or a source without a session record, gives an empty list rather than
    // lines of zeros.
    if (!record)
        return {};
    const GfxStatistics& statistics = *context.GetStatistics();
    return {
        Line("Session Size: %d x %d, dpi: %s", context.GetSessionWidth(), context.GetSessionHeight(),
             GetDpiModeText(context.Layout())),
        CpuLine(*record),
        context.IsProfileEnabled() ? TimesLine(statistics) : "Profiling: Not enabled",
        Line("#frames: %d, frame rate: %d", record->frames, statistics.frameRate),
        DataLine(*record),
        DisplayLine(*record, statistics.rendererType),
        Line("BPC: %d, Transport: %s %s", context.GetBitsPerComponent(), GetTransportName(record->transport),
             record->lossy ? " Lossy" : ""),
    };
}

}  // namespace tev::gfx

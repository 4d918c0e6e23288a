// Whether a long session keeps growing: random commands and video, on every type of renderer.
#include <windows.h>

#include <process.h>
#include <psapi.h>

#include "tests/robustness/Renderers.h"
#include "tests/robustness/WatchedLibrary.h"
#include "tests/support/Video.h"
#include "tests/support/stream/CommandStream.h"

namespace {

using namespace test;
using namespace tev::gfx;

// Growth up to this frame is not counted. The limit of 2048 KiB over the 9,000 frames that follow
// comes to about 233 bytes a frame, so even a small steady leak misses the target.
constexpr int kSettledFrame = 1'000;
constexpr int kLastFrame = 10'000;
constexpr int kCommandsPerFrame = 3;
constexpr int kFramesPerPicture = 4;
constexpr double kTargetKiB = 2048;

struct Usage {
    double processKiB;  // Wine and the software driver included
    double heapKiB;     // the DLL's own
};

Usage Measure() {
    // PagefileUsage is the memory that the process has committed, in bytes. Zero counts as a
    // failed measurement, since it would make any growth look wrong.
    PROCESS_MEMORY_COUNTERS counters = {};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)) || counters.PagefileUsage == 0)
        throw std::runtime_error("the process's memory cannot be measured");
    return {static_cast<double>(counters.PagefileUsage) / 1024,
            static_cast<double>(WatchedLibrary::HeapBytes()) / 1024};
}

void MeasureGrowth(const Configuration& configuration) {
    const std::vector<SIZE> sizes = {{200, 150}, {97, 61}};
    SessionOptions options = configuration.options;
    options.width = sizes[0].cx;
    options.height = sizes[0].cy;
    options.companions = {sample::kDecoderLibrary};
    // Made before the session and destroyed after it, so it holds for the session's whole life.
    const auto environment = configuration.environment();
    Session session(options);
    WatchedLibrary::Watch(session.library.Module());

    // In the same order as the sizes, which the command stream is given too. The place of the
    // video, up to (164, 128), fits in the 200x150 primary surface.
    const std::vector<GfxSurface*> surfaces = {&session.Primary(), &session.CreateSurface(1, sizes[1].cx, sizes[1].cy)};
    const RECT place = RectAt(100, 80, 64, 48);
    const kelvor::Frame picture = NoiseFrame(ColorspaceYuv420, place, 1);
    const sample::Owned<GfxDecoder> decoder(
        session.Renderer().CreateDecoder(CodecDefault, picture.Format(), &place, 1, nullptr, true, surfaces[0]));
    // The fixed seed makes the commands the same in every run of a configuration.
    CommandStream stream(configuration.profile, sizes, 1);
    for (const command::Command& command : stream.Opening())
        Perform(command, surfaces);

    Usage settled = {};
    for (int frame = 1; frame <= kLastFrame; ++frame) {
        for (int i = 0; i < kCommandsPerFrame; ++i)
            Perform(stream.Next(), surfaces);  // a fill that is clipped away may be refused
        const _QWPoint to = {place.left, place.top};
        const _QWPoint from = {};
        // Three frames fill the video's place with a new colour, and the fourth decodes the same
        // picture there again. Without a decoder, frame 4 counts as failed and ends the run.
        const bool drawn = frame % kFramesPerPicture != 0
                               ? DrawFill(session.Primary(), place, frame)
                               : decoder && surfaces[0]->Render(&to, &from, 64, 48, Decode(*decoder, picture), nullptr);
        if (!drawn || session.EndFrame() != RenderResult::Done)
            throw std::runtime_error("a frame of the benchmark failed");
        if (frame == kSettledFrame)
            settled = Measure();
    }
    const Usage last = Measure();
    // The verdict rests on the whole process; the DLL's heap is printed beside it to show where
    // growth comes from.
    const double growth = last.processKiB - settled.processKiB;
    std::printf("  %-14s %+7.0f KiB  (the DLL's heap %+5.0f KiB)  target %.0f %s\n", configuration.name.c_str(), growth,
                last.heapKiB - settled.heapKiB, kTargetKiB, growth < kTargetKiB ? "met" : "MISSED");
    std::fflush(stdout);
}

}  // namespace

// Each renderer gets a process of its own, where no memory that another has freed can hide its growth.
int main(int argc, char** argv) {
    // With an argument the program is the child that measures the renderer of that index. An index
    // out of range throws.
    if (argc > 1) {
        MeasureGrowth(renderers::kAll.at(std::stoul(argv[1])));
        return 0;
    }
    std::printf("Growth of memory from frame 1,000 to frame 10,000\n");
    // Flushed before a child starts, so that the heading comes before the child's output even when
    // stdout is buffered.
    std::fflush(stdout);
    for (size_t index = 0; index < renderers::kAll.size(); ++index) {
        // Starts this same program and waits for it. A child that fails, or cannot be started,
        // ends the whole run with 1.
        if (_spawnl(_P_WAIT, argv[0], "MemoryBench", std::to_string(index).c_str(), nullptr) != 0)
            return 1;
    }
}

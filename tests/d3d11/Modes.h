// The ways in which the Direct3D 11 renderer can work, and a session that is known to work in one of them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/Registry.h"
#include "tests/support/Session.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/stream/StreamChecks.h"

namespace test {

enum class Gpu { PlainWine, NoFences, Fences };

constexpr uint32_t kCopyQueue = 0x4;
constexpr uint32_t kComputeQueue = 0x8;
constexpr uint32_t kDirectQueue = 0x10;
constexpr uint32_t kAllQueues = kCopyQueue | kComputeQueue | kDirectQueue;

struct Mode {
    const char* name = "";
    Gpu gpu = Gpu::Fences;
    uint32_t queues = 0;
    bool bypass = false;
    bool d3d12Windows = false;
    bool batched = false;
    bool pool = true;
    std::vector<std::pair<const wchar_t*, uint32_t>> settings;

    friend std::ostream& operator<<(std::ostream& out, const Mode& mode) { return out << mode.name; }
};

class ModeSession {
public:
    explicit ModeSession(const Mode& mode, uint32_t width = 203, uint32_t height = 151) : mode_(mode) {
        // Plain Wine leaves the platform empty, so whoever uses it has to test for it first.
        if (mode.gpu != Gpu::PlainWine)
            platform.emplace(standins::PlatformOptions{.fences = mode.gpu == Gpu::Fences});
        registry_.SupportAllQueues();
        // All queues give 0x81 | 0x1C = 0x9D; without a queue the value is 0, and the log must
        // then show no copy engine.
        registry_.SetUser(L"CopyEngineBehaviour", mode.queues ? 0x81 | mode.queues : 0);
        registry_.SetUser(L"UseLVB", !mode.bypass);
        registry_.SetUser(L"EnableOptimizedBltCopy", mode.batched);
        registry_.SetUser(L"D3DEnableUploadBufferPool", mode.pool);
        for (const auto& [name, value] : mode.settings)
            registry_.SetUser(name, value);
        session_.emplace(SessionOptions{.renderer = mode.d3d12Windows ? RendererType::D3D11Hybrid : RendererType::D3D11,
                                        .width = width,
                                        .height = height,
                                        .companions = {sample::kDecoderLibrary}});
        EXPECT_TRUE(log.Has(mode.bypass ? "With LvbBypass" : "With Lvb"));
        // "With Lvb" is also the start of "With LvbBypass", so this count is what tells the two
        // apart.
        EXPECT_EQ(log.Count("With LvbBypass"), mode.bypass ? 1u : 0u);
        EXPECT_EQ(log.Count("(CopyEngineLvbDest) Using Kobu"), mode.queues ? 1u : 0u);
        const D3DRenderSettings& settings = *session_->Context().GetD3DCommandSettings();
        EXPECT_EQ(settings.enableOptimizedBltCopy, mode.batched);
        EXPECT_EQ(settings.enableUploadBufferPool, mode.pool);
    }

    Session& operator*() { return *session_; }
    Session* operator->() { return &*session_; }

    // After a stream of commands: the work went where the mode says, and nothing fell back.
    void ExpectModeKept() {
        EXPECT_EQ(log.Count("disabling LVB bypass"), 0u);
        EXPECT_EQ(log.Count("failed"), 0u) << log.Text();
        if (!platform)
            return;
        const standins::Counters counters = platform->GetCounters();
        // Each comparison works both ways: a queue that the mode names must have had work, and one
        // that it leaves out must have had none.
        EXPECT_EQ(counters.copy.copies > 0, (mode_.queues & kCopyQueue) != 0);
        EXPECT_EQ(counters.compute.copies > 0, (mode_.queues & kComputeQueue) != 0);
        EXPECT_EQ(counters.direct.clears > 0, (mode_.queues & kDirectQueue) != 0);
        EXPECT_EQ(platform->CallCount("ID3D11DeviceContext4::Signal") > 0, mode_.gpu == Gpu::Fences);
    }

    std::optional<TestPlatform> platform;
    LogCapture log;

private:
    Mode mode_;
    Registry registry_;
    // Declared last, so it is destroyed first, while the registry, the log and the platform still
    // exist.
    std::optional<Session> session_;
};

// The whole stream of commands, read back and then, where Wine's own swap chains are not in the way, on the screen.
inline void PlayStream(const Mode& mode) {
    ModeSession session(mode);
    const StreamProfile profile = StreamProfile::D3D11Whole(mode.bypass);
    // Derived from the name, so modes tend to get different commands, and a renamed mode gets
    // another stream.
    const uint32_t seed = std::hash<std::string>()(mode.name) % 1000;
    ASSERT_TRUE(StreamReadsBack(*session, profile, seed, 100));
    if (session.platform) {
        // The model starts afresh.
        session->StopRenderer();
        session->StartRenderer();
        ASSERT_TRUE(StreamShows(*session, profile, seed + 1, 60));
    }
    session.ExpectModeKept();
}

}  // namespace test

// The ways in which the Direct3D 11 renderer can work, and sessions that are known to work in one of them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/Registry.h"
#include "tests/support/Session.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/scenarios/Scenarios.h"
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

    RendererType Renderer() const { return d3d12Windows ? RendererType::D3D11Hybrid : RendererType::D3D11; }
    friend std::ostream& operator<<(std::ostream& out, const Mode& mode) { return out << mode.name; }
};

// One for each road from the frame buffer to the screen.
inline const Mode kPlain = {.name = "Direct3D11"};
inline const Mode kQueues = {.name = "Queues", .queues = kAllQueues};
inline const Mode kDirect3D12 = {.name = "Direct3D12", .queues = kAllQueues, .d3d12Windows = true};
inline const Mode kBypass = {.name = "Bypass", .bypass = true};

// Sets a mode up for the sessions that start while it lives, and fails the test if none came to run in it.
class ModeEnvironment {
public:
    explicit ModeEnvironment(const Mode& wanted, standins::PlatformOptions options = {}) : mode(wanted) {
        options.fences = mode.gpu == Gpu::Fences;
        if (mode.gpu != Gpu::PlainWine)
            platform.emplace(options);
        registry.SupportAllQueues();
        registry.SetUser(L"CopyEngineBehaviour", mode.queues ? 0x81 | mode.queues : 0);
        registry.SetUser(L"UseLVB", !mode.bypass);
        registry.SetUser(L"EnableOptimizedBltCopy", mode.batched);
        registry.SetUser(L"D3DEnableUploadBufferPool", mode.pool);
        for (const auto& [name, value] : mode.settings)
            registry.SetUser(name, value);
    }

    ~ModeEnvironment() {
        if (!reached_)
            ExpectModeReached();
    }

    // A test that clears the log calls this first.
    void ExpectModeReached() {
        reached_ = true;
        EXPECT_TRUE(log.Has("With Lvb"));
        EXPECT_EQ(log.Count("With LvbBypass") > 0, mode.bypass);
        EXPECT_EQ(log.Count("(CopyEngineLvbDest) Using Kobu") > 0, mode.queues != 0);
    }

    const Mode mode;
    std::optional<TestPlatform> platform;
    LogCapture log;
    Registry registry;

private:
    bool reached_ = false;
};

class ModeSession : public ModeEnvironment {
public:
    explicit ModeSession(const Mode& wanted, uint32_t width = 203, uint32_t height = 151)
        : ModeEnvironment(wanted),
          session_({.renderer = mode.Renderer(),
                    .width = width,
                    .height = height,
                    .companions = {sample::kDecoderLibrary}}) {
        ExpectModeReached();
        const D3DRenderSettings& settings = *session_.Context().GetD3DCommandSettings();
        EXPECT_EQ(settings.enableOptimizedBltCopy, mode.batched);
        EXPECT_EQ(settings.enableUploadBufferPool, mode.pool);
    }

    Session& operator*() { return session_; }
    Session* operator->() { return &session_; }

    // After a stream of commands: the work went where the mode says, and nothing fell back.
    void ExpectModeKept() {
        EXPECT_EQ(log.Count("disabling LVB bypass"), 0u);
        EXPECT_EQ(log.Count("failed"), 0u) << log.Text();
        if (!platform)
            return;
        const standins::Counters counters = platform->GetCounters();
        EXPECT_EQ(counters.copy.copies > 0, (mode.queues & kCopyQueue) != 0);
        EXPECT_EQ(counters.compute.copies > 0, (mode.queues & kComputeQueue) != 0);
        EXPECT_EQ(counters.direct.clears > 0, (mode.queues & kDirectQueue) != 0);
        EXPECT_EQ(platform->CallCount("ID3D11DeviceContext4::Signal") > 0, mode.gpu == Gpu::Fences);
    }

private:
    Session session_;
};

// The whole stream of commands, read back and then, where Wine's own swap chains are not in the way, on the screen.
inline void PlayStream(const Mode& mode) {
    ModeSession session(mode);
    const StreamProfile profile = StreamProfile::D3D11Whole(mode.bypass);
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

// The mode, for the scenarios.
inline Configuration In(const Mode& mode) {
    return {.name = mode.name,
            .options = {.renderer = mode.Renderer()},
            .environment = [mode] { return std::make_shared<ModeEnvironment>(mode); },
            .dimShade = kDirect2DShade,
            .pictureInWindows = mode.bypass};
}

// For tests that look behind the screen.
class InMode : public testing::TestWithParam<Mode> {
protected:
    void Prepare(const standins::PlatformOptions& options = {}) { env.emplace(GetParam(), options); }

    void Start(const std::function<void(SessionOptions&)>& adjust = {}) {
        if (!env)
            Prepare();
        SessionOptions options = {.renderer = GetParam().Renderer()};
        if (adjust)
            adjust(options);
        session.emplace(options);
        picture = Image(options.width, options.height);
    }

    // Draws on the primary surface and on `picture` alike.
    void Draw(const RECT& rect) {
        const Image image = Noise(rect.right - rect.left, rect.bottom - rect.top, ++seed_);
        picture.Paste(image, rect.left, rect.top);
        EXPECT_TRUE(DrawImage(session->Primary(), image, rect.left, rect.top));
    }

    void Fill(const RECT& rect, Pixel color) {
        picture.Fill(rect, color);
        EXPECT_TRUE(DrawFill(session->Primary(), rect, color));
    }

    void EndFrame() { EXPECT_EQ(session->EndFrame(), RenderResult::Done); }

    testing::AssertionResult ShowsDimmed(int percentage) const {
        return ScreenShows(Dimmed(picture, percentage, kDirect2DShade), {}, percentage < 100 ? kDimTolerance : 0);
    }

    standins::SwapChainInfo LastSwapChain() const { return env->platform->SwapChains().at(SwapChainCount() - 1); }
    size_t SwapChainCount() const { return env->platform->SwapChains().size(); }

    std::optional<ModeEnvironment> env;
    std::optional<Session> session;
    Image picture;

private:
    uint32_t seed_ = 0;
};

}  // namespace test

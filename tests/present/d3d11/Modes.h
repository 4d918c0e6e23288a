// The ways in which the Direct3D 11 renderer gets its picture onto the screen.
#pragma once

#include "tests/support/LogCapture.h"
#include "tests/support/Registry.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/scenarios/Scenarios.h"

namespace test {

// A mode takes effect along two paths: Options() carries the renderer and the profile into the
// session, while ModeEnvironment writes the queues to the registry. Both must be used for a
// session to run in the mode.
struct Mode {
    std::string name;
    RendererType renderer = RendererType::D3D11;
    CopyEngine::CopyEngineBehaviour queues = CopyEngine::CopyEngineBehaviour::None;
    bool bypass = false;

    SessionOptions Options() const { return {.renderer = renderer, .profile = bypass ? 2u : 4u}; }
    friend std::ostream& operator<<(std::ostream& out, const Mode& mode) { return out << mode.name; }
};

inline const Mode kPlain = {"Direct3D11"};
inline const Mode kQueues = {"Queues", RendererType::D3D11, CopyEngine::CopyEngineBehaviour::Default};
inline const Mode kCopyQueue = {"CopyQueue", RendererType::D3D11, CopyEngine::CopyEngineBehaviour{0x85}};
inline const Mode kDirect3D12 = {"Direct3D12", RendererType::D3D11Hybrid, CopyEngine::CopyEngineBehaviour::Default};
// The renderer and the queues keep their defaults here, so only the profile that Options() picks,
// 2 instead of 4, sets this mode apart from kPlain.
inline const Mode kBypass = {.name = "Bypass", .bypass = true};

// Sets a mode up, and fails the test if no session came to run in it.
struct ModeEnvironment {
    explicit ModeEnvironment(Mode wanted, const standins::PlatformOptions& options = {})
        : platform(options), mode(std::move(wanted)) {
        registry.SupportAllQueues();
        registry.SetUser(L"CopyEngineBehaviour", static_cast<uint32_t>(mode.queues));
    }

    // Runs before the members are destroyed, so the log is still there and holds all that the
    // session wrote. The comparisons also fail a mode that logs a feature it should not have.
    ~ModeEnvironment() {
        EXPECT_EQ(log.Count("(CopyEngineLvbDest) Using Kobu") > 0,
                  mode.queues != CopyEngine::CopyEngineBehaviour::None);
        EXPECT_EQ(log.Count("With LvbBypass") > 0, mode.bypass);
    }

    TestPlatform platform;
    Registry registry;
    LogCapture log;
    Mode mode;
};

// The lambda holds its own copy of the mode, because it may run after the argument is gone. Each
// call makes a fresh environment.
inline Configuration In(const Mode& mode) {
    return {.name = mode.name, .options = mode.Options(), .environment = [mode] {
                return std::make_shared<ModeEnvironment>(mode);
            }};
}

// For tests that look behind the screen.
class InMode : public testing::TestWithParam<Mode> {
protected:
    // A second call destroys the previous environment first, which runs its checks, so a session
    // that still uses it must be reset before.
    void Prepare(const standins::PlatformOptions& options = {}) { env.emplace(GetParam(), options); }

    // Calling it again replaces the session but keeps the environment, so log counts and faults
    // carry over. The picture takes its size from the adjusted options.
    void Start(const std::function<void(SessionOptions&)>& adjust = {}) {
        if (!env)
            Prepare();
        SessionOptions options = GetParam().Options();
        if (adjust)
            adjust(options);
        session.emplace(options);
        picture = Image(options.width, options.height);
    }

    // Draws on the primary surface and on `picture` alike.
    void Draw(const RECT& rect) {
        // A new seed for each call makes every drawing differ from what it covers, so stale pixels
        // show up.
        const Image image = Noise(rect.right - rect.left, rect.bottom - rect.top, ++seed_);
        picture.Paste(image, rect.left, rect.top);
        EXPECT_TRUE(DrawImage(session->Primary(), image, rect.left, rect.top));
    }

    void Fill(const RECT& rect, Pixel color) {
        picture.Fill(rect, color);
        EXPECT_TRUE(DrawFill(session->Primary(), rect, color));
    }

    void EndFrame() { EXPECT_EQ(session->EndFrame(), RenderResult::Done); }
    // Needs at least one swap chain, since from a count of 0 the index would wrap around.
    standins::SwapChainInfo LastSwapChain() const { return env->platform.SwapChains().at(SwapChainCount() - 1); }
    size_t SwapChainCount() const { return env->platform.SwapChains().size(); }

    // Declared before the session so that it is destroyed after it.
    std::optional<ModeEnvironment> env;
    std::optional<Session> session;
    Image picture;

private:
    uint32_t seed_ = 0;
};

}  // namespace test

// Two render windows, and a frame that changes both while the first window's present fails once. That frame is not
// shown, and the second window skips it. Each window that missed it must show all of its part at its next present,
// though the next frame changes only a corner of one of them.
#include <optional>
#include <ostream>

#include "tests/robustness/WatchedLibrary.h"
#include "tests/support/Registry.h"
#include "tests/support/Session.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/scenarios/Direct3D9Configurations.h"

namespace test {
namespace {

struct Kind {
    const char* name;
    SessionOptions options;
    // The platform's call that presents a window. GDI has none on the stand-ins, and its window's device context is
    // refused instead.
    const char* present;

    friend std::ostream& operator<<(std::ostream& out, const Kind& kind) { return out << kind.name; }
};

const Kind kKinds[] = {
    {"Gdi", {}, nullptr},
    {"GdiOnD3D9", GdiPresentingThrough(tev::gfx::PresentDeviceKind::D3D9), "IDirect3DSwapChain9::Present"},
    {"GdiOnD3D11", GdiPresentingThrough(tev::gfx::PresentDeviceKind::D3D11Hybrid), "Present1"},
    {"D3D9", {.renderer = RendererType::D3D9, .profile = 3}, "IDirect3DSwapChain9::Present"},
    {"D3D9OnD3D11", {.renderer = RendererType::D3D9Hybrid, .profile = 3}, "Present1"},
    {"D3D11", {.renderer = RendererType::D3D11}, "Present1"},
};

constexpr RECT kLeft = {0, 0, 160, 120};
constexpr RECT kRight = {160, 0, 320, 120};

class MissedFrames : public testing::TestWithParam<Kind> {
protected:
    MissedFrames() {
        registry_.SetUser(L"CopyEngineBehaviour", 0);
        if (GetParam().present)
            platform_.emplace();
        SessionOptions options = GetParam().options;
        options.width = kRight.right;
        options.height = kRight.bottom;
        options.monitors = {{kLeft, kLeft}, {kRight, kRight}};
        session.emplace(options);
        if (!GetParam().present)
            WatchedLibrary::Watch(session->library.Module());
    }

    void Draw(const RECT& rect) {
        const Image image = Noise(rect.right - rect.left, rect.bottom - rect.top, ++seed_);
        picture.Paste(image, rect.left, rect.top);
        EXPECT_TRUE(DrawImage(session->Primary(), image, rect.left, rect.top));
    }

    // The first present of the frame fails, and nothing else.
    RenderResult EndFrameWhoseFirstPresentFails() {
        if (GetParam().present) {
            platform_->FailCall(GetParam().present, E_FAIL, standins::kOnce);
            const RenderResult result = session->EndFrame();
            EXPECT_EQ(platform_->GetCounters().faultsInjected, ++faults_);
            return result;
        }
        WatchedLibrary::systemCalls.Start(1);
        const RenderResult result = session->EndFrame();
        EXPECT_STREQ(WatchedLibrary::systemCalls.Stop(), "GetDC");
        return result;
    }

private:
    Registry registry_;
    std::optional<TestPlatform> platform_;

protected:
    std::optional<Session> session;
    Image picture = Image(kRight.right, kRight.bottom);

private:
    uint32_t seed_ = 0;
    uint64_t faults_ = 0;
};

TEST_P(MissedFrames, EachWindowShowsAllOfItsPartAfterAFrameThatItMissed) {
    Draw(picture.Bounds());
    ASSERT_EQ(session->EndFrame(), RenderResult::Done);
    ASSERT_TRUE(ScreenShows(picture));

    // The first window's own failure is made up for while only the second changes, and the second's skip while only
    // the first does.
    for (const RECT& change : {RectAt(kLeft.left + 10, 10, 8, 8), RectAt(kRight.left + 10, 10, 8, 8)}) {
        SCOPED_TRACE(testing::Message() << "then a change of " << change << " alone");
        Draw(picture.Bounds());
        EXPECT_NE(EndFrameWhoseFirstPresentFails(), RenderResult::Done);
        Draw(change);
        ASSERT_EQ(session->EndFrame(), RenderResult::Done);
        EXPECT_TRUE(ScreenShows(picture));
    }
}

INSTANTIATE_TEST_SUITE_P(, MissedFrames, testing::ValuesIn(kKinds), testing::PrintToStringParamName());

}  // namespace
}  // namespace test

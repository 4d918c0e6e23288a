// Each target alone, between writers that wait for nothing: only the target's own waits keep its copy after one write
// and before the next. The stand-ins report every pair of uses that no fence separates.
#include "gpu/D3D11Lvb.h"
#include "present/devices/D3D11PresentDevice.h"
#include "present/targets/D3D11SeamlessRenderTarget.h"
#include "present/targets/D3D11WindowRenderTarget.h"
#include "present/targets/D3D12WindowRenderTarget.h"
#include "present/targets/DxgiSwapChain.h"
#include "present/windows/Windows.h"
#include "tests/gpu/copyengine/EngineFixture.h"
#include "tests/support/LinkedHost.h"

namespace test {
namespace {

using namespace tev::gfx;
using enum CommandExecuteOption;

// Holds one shared texture with the engine and lvb that write to it. Both pointers are null until
// Start runs, or until a test fills them from a device as OverlayCopy does, and Write dereferences
// them, so one of the two has to come first.
class TargetOrder : public EngineFixture {
protected:
    TargetOrder() { EXPECT_TRUE(windows->Init(host.MainWindow(), host.layout, true, false)); }

    // The lvb is built on the engine's own context fence and on the same texture, so Direct3D 11
    // writes and queue writes are counted on one fence.
    void Start(CopyEngineBehaviour flags = CopyEngineBehaviour::Default) {
        engine = Engine(texture.Get(), flags);
        lvb = std::make_shared<D3D11Lvb>(texture.Get(), engine->GetContextFence(), false, nullptr);
    }

    // By a queue, or else by Direct3D 11. Either way the work is only recorded.
    void Write(const Image& image, std::optional<D3D12_COMMAND_LIST_TYPE> queue) {
        if (queue) {
            Check(engine->CopyTextureRects(engine->GetD3D12Destination(), Upload(image).Get(), kWhole, kSamePosition,
                                           {.queueType = queue, .execute = Record}));
        } else {
            EXPECT_TRUE(lvb->CopyToLvb(Texture11(image, 0).Get(), kWhole[0], {}, Record));
        }
    }

    // Every frame is noise from a new seed, so a stale or half-copied picture cannot pass for the
    // expected one. Four frames for each writer mean that three of its writes follow a present of
    // the same target, which tests the wait before the next write as well as the one after it.
    void ExpectEveryWriterShown(HWND window, const std::function<RenderResult()>& present) {
        using Writer = std::optional<D3D12_COMMAND_LIST_TYPE>;
        uint32_t seed = 0;
        for (const Writer writer : {Writer(kDirect), Writer(kCompute), Writer(kCopy), Writer()}) {
            // Queues that this engine did not make ready are passed over. The empty Writer, for
            // Direct3D 11, always runs.
            if (writer && !engine->GetCommandQueue(*writer).IsReady())
                continue;
            SCOPED_TRACE(writer ? "queue " + std::to_string(*writer) : "Direct3D 11");
            for (int frame = 0; frame < 4; ++frame) {
                const Image image = Noise(kWidth, kHeight, ++seed);
                Write(image, writer);
                ASSERT_EQ(present(), RenderResult::Done);
                Image shown(kWidth, kHeight);
                shown.pixels = platform.PresentedPixels(window);
                EXPECT_TRUE(SameImage(shown, image));
            }
            // Finishes all of this writer's work before the next writer begins, so that a missing
            // wait is reported under the trace of the writer it belongs to.
            Check(engine->ExecuteAndWaitAllOperationQueue());
            ASSERT_TRUE(engine->GetContextFence()->WaitExecutionCompletion());
        }
    }

    void ExpectInOrder(WindowRenderTarget&& target) {
        ASSERT_TRUE(target.Init(windows->GetWindowConst(0)));
        ExpectEveryWriterShown(target.GetWindow()->GetHwnd(),
                               [&] { return target.Present(kWhole, {kWidth, kHeight}); });
        target.Terminate();
    }

    // Members are made in this order, and desc asks host for its main window, so host has to stay
    // ahead of it.
    LinkedHost host{{.width = kWidth, .height = kHeight}};
    const std::shared_ptr<IWindows> windows = std::make_shared<tev::gfx::Windows>();
    const DXGI_SWAP_CHAIN_DESC desc = DescribeSwapChain(host.MainWindow(), kWidth, kHeight, kFormat);
    const ComPtr<ID3D11Texture2D> texture = Texture11(Image(kWidth, kHeight));
    std::shared_ptr<D3D12CopyEngine> engine;
    std::shared_ptr<D3D11Lvb> lvb;
};

TEST_F(TargetOrder, Direct3D11Window) {
    Start();
    ExpectInOrder(D3D11WindowRenderTarget(desc, device11.Get(), {texture, engine}, lvb, false));
}

TEST_F(TargetOrder, Direct3D12WindowOnTheSourcesQueue) {
    Start();
    ExpectInOrder(D3D12WindowRenderTarget(desc, lvb, engine));
    // The picture would be the same on either queue. The logged flags tell which was taken: 157
    // here, 145 in the next test, where DirectQueue is left out.
    EXPECT_TRUE(log.Has("(WRTDirectQueue) Using Kobu, flags=157"));
}

TEST_F(TargetOrder, Direct3D12WindowOnAQueueOfItsOwn) {
    Start(Without(CopyEngineBehaviour::Default, CopyEngineBehaviour::DirectQueue));
    ExpectInOrder(D3D12WindowRenderTarget(desc, lvb, engine));
    EXPECT_TRUE(log.Has("(WRTDirectQueue) Using Kobu, flags=145"));
}

TEST_F(TargetOrder, Seamless) {
    Start();
    const HWND window = host.seamless.Open(kWhole[0], kWhole[0]);
    D3D11SeamlessRenderTarget target(desc, device11.Get(), {texture, engine}, {.lvb = lvb});
    ASSERT_TRUE(target.Init({.window = window, .info = host.seamless.Find(window)}));
    ExpectEveryWriterShown(window, [&] { return target.Present(kWhole); });
}

// A dim layer that lets everything through: the picture takes the road over the overlay copy and arrives unchanged.
TEST_F(TargetOrder, OverlayCopy) {
    const auto settings = std::make_shared<GfxRenderContext>();
    settings->SetWindow(host.MainWindow());
    settings->SetSessionLayout(host.layout);
    settings->SetIWindows(windows.get());
    settings->SetQwProfile(4);
    settings->SetCopyEngineBehaviour(CopyEngineBehaviour::Default);
    settings->SetDimSettings(1, 100);
    D3D11PresentDevice device(kFormat);
    ASSERT_TRUE(device.Init(settings));
    // Write now goes to the device's own engine and lvb. The fixture's devices are replaced too,
    // since Direct3D resources can be used only with the device that made them.
    engine = device.GetLvbCopyEngine();
    lvb = device.GetLvb();
    ASSERT_TRUE(engine);
    device11 = device.GetDevice();
    device12 = engine->GetD3D12Device();
    ExpectEveryWriterShown(windows->GetWindowConst(0)->GetHwnd(), [&] {
        // This Present takes no rectangle, so the whole picture is marked dirty anew for each
        // frame.
        device.AddDirtyRect(kWhole[0], true);
        return device.Present(false);
    });
    EXPECT_TRUE(log.Has("(CopyEngineOverlayDest) Using Kobu"));
}

}  // namespace
}  // namespace test

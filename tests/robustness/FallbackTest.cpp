// The chain of renderers, and that of present devices, walked by injected failures.
#include "tests/robustness/Visitor.h"
#include "tests/support/LogCapture.h"

namespace test {
namespace {

using enum RendererType;
using standins::Api;
using namespace renderers;

// One way through the chain: what is asked for, what is broken, and where it must end. Fields that
// a row leaves out keep their defaults, so without a type the row expects null, and without
// presentsBy it expects no swap chain.
struct Row {
    const char* name;
    Configuration asked;
    std::vector<std::pair<const char*, standins::FaultRange>> failing;
    standins::PlatformOptions platform;
    bool hostHasContext = true;
    std::optional<RendererType> type;  // none: GfxInitRenderer gives null
    std::optional<Api> presentsBy;     // none: GDI
    // Each has to occur somewhere in the log; their order is not checked.
    std::vector<const char*> messages;

    // The printed name becomes the name of the test, so it must be unique among the rows and hold
    // only letters, digits and underscores.
    friend std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.name; }
};

constexpr std::pair kNoDevice11 = {"D3D11CreateDevice", standins::kAlways};
constexpr std::pair kNoDevice9 = {"CreateDeviceEx", standins::kAlways};
constexpr std::pair kNoVideoFormat9 = {"CheckDeviceFormatConversion", standins::kAlways};
constexpr char kD3D11Failed[] = "D3D11Renderer::Initialize :: CreateD3D11DeviceAndResources failed!!.";
constexpr char kD3D9Failed[] = "D3DRenderer::Initialize :: CreateD3DDeviceAndResources failed.";

// Works on a copy and replaces its hook, so a hook that the configuration already had is no longer
// run.
Configuration With(Configuration configuration, std::function<void(tev::gfx::VistrelContext&)> configure) {
    configuration.options.configure = std::move(configure);
    return configuration;
}

// The range of a fault decides how far down a row goes. With D3D11CreateDevice failing only three
// times, the Direct3D 11 renderer gives up but the hybrid present device still gets its device,
// and the chain ends in D3D9Hybrid. With the call always failing, the hybrid device fails too and
// D3D9 is the end.
const Row kRows[] = {
    // Where the chain begins.
    {.name = "Profile3IsForDirect3D9",
     .asked = With(kD3D11, [](auto& context) { context.SetQwProfile(3); }),
     .type = D3D9Hybrid,
     .presentsBy = Api::Direct3D11},
    {.name = "WarpNeedsNoHardware",
     .asked = With(kD3D11,
                   [](auto& context) {
                       // Warp makes the difference here: the next row turns off hardware rendering
                       // alone and ends in GDI.
                       context.SetHwRendering(false);
                       context.SetUseWarp(true);
                   }),
     .type = D3D11,
     .presentsBy = Api::Direct3D11,
     .messages = {"Renderer is d3d11(Warp)"}},
    {.name = "WithoutHardwareGdiDraws",
     .asked = With(kD3D11, [](auto& context) { context.SetHwRendering(false); }),
     .type = GdiHybrid,
     .presentsBy = Api::Direct3D11},

    {.name = "Direct3D12ToDirect3D11",
     .asked = kD3D11Hybrid,
     .failing = {{"D3D12CreateDevice", standins::kAlways}},
     .type = D3D11,
     .presentsBy = Api::Direct3D11,
     .messages = {"Renderer is d3d11("}},
    {.name = "Direct3D11ToHybridDirect3D9",
     .asked = kD3D11,
     .failing = {{"D3D11CreateDevice", {.count = 3}}},
     .type = D3D9Hybrid,
     .presentsBy = Api::Direct3D11,
     .messages = {kD3D11Failed, "D3D11HybridPresentDevice::Init succeeded"}},
    {.name = "Direct3D11ToDirect3D9",
     .asked = kD3D11,
     .failing = {kNoDevice11},
     .type = D3D9,
     .presentsBy = Api::Direct3D9,
     .messages = {kD3D11Failed, "D3D11HybridPresentDevice::Init failed"}},
    {.name = "Direct3D11ToGdiOnDirect3D9",
     .asked = kD3D11,
     .failing = {kNoDevice11, kNoVideoFormat9},
     .type = GdiHybrid,
     .presentsBy = Api::Direct3D9,
     .messages = {kD3D11Failed, kD3D9Failed, "D3D9PresentDevice::Init succeeded"}},
    {.name = "Direct3D11ToGdi",
     .asked = kD3D11,
     .failing = {kNoDevice11, kNoDevice9},
     .type = Gdi,
     .messages = {kD3D11Failed, kD3D9Failed, "D3D9Device::Initialize failed"}},
    {.name = "Direct3D11ToNothing",
     .asked = kD3D11,
     .failing = {kNoDevice11, kNoDevice9},
     .hostHasContext = false,
     .messages = {kD3D11Failed, kD3D9Failed, "GfxInitRenderer: Failed to create renderer"}},
    {.name = "HybridDirect3D9ToDirect3D9",
     .asked = kD3D9Hybrid,
     .platform = {.sharing = false},
     .type = D3D9,
     .presentsBy = Api::Direct3D9,
     .messages = {"D3D11HybridPresentDevice::Init failed"}},
    {.name = "HybridDirect3D9ToGdi",
     .asked = kD3D9Hybrid,
     .failing = {kNoDevice9},
     .type = Gdi,
     .messages = {"D3D11HybridPresentDevice::Init succeeded", "CreateD3DDevice failed"}},

    {.name = "HybridDeviceToDirect3D9Device",
     .asked = kGdiOnD3D11,
     .failing = {kNoDevice11},
     .type = GdiHybrid,
     .presentsBy = Api::Direct3D9,
     .messages = {"Init failed, using D3D9PresentDevice", "trying with D3D9PresentDevice."}},
    {.name = "StartedHybridDeviceToDirect3D9Device",
     .asked = kGdiOnD3D11,
     .failing = {{"IDirect3DDevice9Ex::CreateTexture", standins::kOnce}},
     .type = GdiHybrid,
     .presentsBy = Api::Direct3D9,
     .messages = {"D3D9Device::CreateTexture(lvbtexture) failed", "trying with D3D9PresentDevice."}},
    {.name = "HybridDeviceToGdiDevice",
     .asked = kGdiOnD3D11,
     .failing = {kNoDevice11, {"IDirect3DSurface9::GetDevice", standins::kAlways}},
     .type = Gdi,
     .messages = {"trying with D3D9PresentDevice.", "D3D9PresentDevice::Init failed, will be using GDIPresentDevice"}},

    {.name = "NoD3D11Library",
     .asked = kD3D11,
     .platform = {.missingLibraries = {L"d3d11.dll"}},
     .type = Gdi,
     .messages = {"IsD3DX11Present :: D3D11Dynamic::Init failed, hResult = 8007007E."}},
    {.name = "NoDxgiLibrary",
     .asked = kD3D9,
     .platform = {.missingLibraries = {L"dxgi.dll"}},
     .type = Gdi,
     .messages = {"IsD3DX9Present :: DXGIDynamic::Init failed, hResult = 8007007E."}},
    {.name = "NoD3D9Library",
     .asked = kD3D11,
     .failing = {kNoDevice11},
     .platform = {.missingLibraries = {L"d3d9.dll"}},
     .type = Gdi,
     .messages = {kD3D11Failed, "IsD3DX9Present :: D3D9Dynamic::Init failed, hResult = 8007007E."}},
    {.name = "NoDirect3D9Ex",
     .asked = kD3D9Hybrid,
     .platform = {.missingExports = {"Direct3DCreate9Ex"}},
     .type = Gdi,
     .messages = {"D3D9Ex is not available. This is minimum required DX9 version."}},
};

using Fallback = testing::TestWithParam<Row>;

TEST_P(Fallback, EndsInARendererThatDrawsOrInNullAndLeaksNothing) {
    const Row& row = GetParam();
    Visitor visitor(std::make_shared<RendererEnvironment>(true, row.platform), row.asked.options);
    // GDI is the last resort and needs a context from the host. Taking both away is what lets a
    // row end in null.
    visitor.session.host.answers.hasScreenContext = visitor.session.host.answers.hasShadowContext = row.hostHasContext;
    // Everything from the faults to the last check runs inside, so a renderer that was given up
    // halfway has to return what it took, just as one that drew does. A failing ASSERT leaves only
    // the lambda, and the leak check still follows.
    EXPECT_TRUE(visitor.LeavesNothing([&] {
        const LogCapture log;
        // The faults must be in place before Arrive, which is where the renderer and its present
        // device are chosen.
        for (const auto& [call, range] : row.failing)
            visitor.Platform().FailCall(call, E_FAIL, range);
        ASSERT_EQ(visitor.Arrive(), row.type.has_value()) << log.Text();
        // Read before the return below, so that rows ending in null have their messages checked
        // too.
        for (const char* message : row.messages)
            EXPECT_TRUE(log.Has(message)) << message;
        if (!row.type)
            return;
        EXPECT_EQ(visitor.Type(), *row.type);
        ASSERT_TRUE(visitor.DrawFrame()) << log.Text();
        EXPECT_TRUE(visitor.FrameIsRight());
        // Looked at only after a frame was drawn. A list without swap chains becomes an empty
        // optional, which equals the presentsBy of a row that presents by GDI; otherwise the first
        // swap chain decides.
        const std::vector<standins::SwapChainInfo> swapChains = visitor.Platform().SwapChains();
        EXPECT_EQ(swapChains.empty() ? std::nullopt : std::optional(swapChains.front().api), row.presentsBy);
    }));
}

// Both other wishes point elsewhere: the renderer asked for is Gdi, and profile 3 leads to
// Direct3D 9 in the first row of the table. The colour mode has to win over both.
TEST(FirstChoice, TenBitColourIsForDirect3D11WhateverElseIsAsked) {
    const TestPlatform platform({.vendorId = 0x8086});
    sample::Session session({.renderer = Gdi, .profile = 3, .colorMode = Colorspace10Bit, .configure = [](auto&) {}});
    EXPECT_EQ(session.Renderer().GetRendererType(), D3D11);
}

// The size of the view is asked for once the present device exists, and only the first answer is refused.
TEST(LastChoice, GdiIsTriedOnceMoreWithoutTheHybridDevice) {
    Visitor visitor(kGdiOnD3D11);
    sample::Session& session = visitor.session;
    // The function below goes into a table of the host and captures nothing, so its counter has to
    // be static. It is set to 0 on its own line because the initializer would run only once if the
    // test were repeated in one process.
    static int questions;
    questions = 0;
    session.host.tables.vorn.VORNGetViewSize = [](uint32_t* width, uint32_t* height) {
        *width = Visitor::kScreen.cx;
        *height = Visitor::kScreen.cy;
        // The size is filled in even when the answer is a refusal. The first question gets -1 and
        // every later one 0, so the hybrid attempt fails and the plain one can succeed.
        return ++questions == 1 ? -1 : 0;
    };
    // Loads the tables with the changed entry in place, before Arrive creates the renderer.
    session.library.GfxLoadTable(session.host.Loader(), session.host.Engine());
    // The view size matters in scrolling mode, so the session is put into it before the renderer
    // arrives.
    session.Scroll(Visitor::kScreen, {});
    ASSERT_TRUE(visitor.Arrive());
    // Gdi rather than GdiHybrid shows that the second attempt was made without the hybrid device.
    EXPECT_EQ(visitor.Type(), Gdi);
    ASSERT_TRUE(visitor.DrawFrame());
    EXPECT_TRUE(visitor.FrameIsRight());
}

INSTANTIATE_TEST_SUITE_P(, Fallback, testing::ValuesIn(kRows), testing::PrintToStringParamName());

}  // namespace
}  // namespace test

// Which device, which queues and which targets the Direct3D 11 present device settles on.
#include "present/devices/D3D12Support.h"
#include "tests/support/D3D11Modes.h"

namespace test {
namespace {

// One row of the table. line, queues and bypass are what the log must show, and the other fields
// but name set the scene. renderer is not what the session asks for: the test asks for kHybrid in
// each row and passes this value separately.
struct Choice {
    const char* name;
    const char* line;  // that tells why
    RendererType renderer = RendererType::D3D11;
    bool queues = false;
    bool bypass = false;
    standins::PlatformOptions platform = {};
    std::vector<std::pair<const wchar_t*, uint32_t>> settings = {};
    uint32_t profile = 4;
    // Names a call that fails with E_FAIL a single time. Null means that nothing fails.
    const char* failsOnce = nullptr;

    // PrintToStringParamName builds the test's name from this output, so each name must be unique
    // and hold only letters, digits and underscores.
    friend std::ostream& operator<<(std::ostream& out, const Choice& choice) { return out << choice.name; }
};

constexpr RendererType kHybrid = RendererType::D3D11Hybrid;

// Rows name only what differs from the defaults in Choice. The numbers in the expected lines are
// decimal forms of what the row sets: 0x8D is logged as 141, 0x9F as 157, and
// D3D_FEATURE_LEVEL_11_1, which is 0xB100, as 45312.
const Choice kChoices[] = {
    {"Everything", "driverType=HW,Flags=2080,FeatureLevel=D3D_FEATURE_LEVEL_12_1,vendorId=10de(Nvidia)", kHybrid, true},
    {.name = "NoVideoSupport",
     .line = "using D3D11 device with driverType=HW,Flags=32,",
     .renderer = kHybrid,
     .queues = true,
     .failsOnce = "D3D11CreateDevice"},
    {.name = "DebugLayers",
     .line = "using D3D11 device with driverType=HW,Flags=2082,",
     .renderer = kHybrid,
     .queues = true,
     .settings = {{L"EnableDxgiDebug", 3}}},
    {.name = "Warp",
     .line = "using D3D11 device with driverType=WARP,Flags=32,",
     .platform = {.direct3D12 = standins::Direct3D12::Missing, .warpAdapter = false},
     .settings = {{L"UseWarp", 1}}},
    {.name = "WarpAsTheDisplayAdapter",
     .line = "device is created from a warp adapter which is not same as query from EnumWarpAdapter",
     .platform = {.direct3D12 = standins::Direct3D12::Missing, .vendorId = 0x1414}},
    {.name = "Level11",
     .line = "disable d3d12 command queues. config: D3D11FeatureLevel 45312",
     .platform = {.featureLevel = D3D_FEATURE_LEVEL_11_1}},
    {.name = "NotDisplayable",
     .line = "displayable texture is not supported",
     .platform = {.displayableTextures = false}},
    {.name = "DisplayableNotAsked",
     .line = "Renderer is d3d11Hybrid",
     .renderer = kHybrid,
     .queues = true,
     .platform = {.displayableTextures = false},
     .settings = {{L"EnableDisplayableTextureCheck", 0}}},
    {.name = "NoFences", .line = "d3d12 initialization failed", .platform = {.fences = false}},
    {.name = "OldShaderModel",
     .line = "Disable D3D12 window render target.",
     .queues = true,
     .platform = {.shaderModel = 0x64}},
    {.name = "NoDirectQueue", .line = "flags=141", .queues = true, .settings = {{L"CopyEngineBehaviour", 0x8D}}},
    {.name = "OwnDestinationIsIgnored",
     .line = "flags=157, d_qw=0",
     .renderer = kHybrid,
     .queues = true,
     .settings = {{L"CopyEngineBehaviour", 0x9F}}},
    {.name = "FullScreenVideo", .line = "FullScreenVideoCodec 1", .bypass = true, .profile = 2},
    {.name = "FullScreenVideoWithLvbConfigured",
     .line = "With Lvb",
     .renderer = kHybrid,
     .queues = true,
     .settings = {{L"UseLVB", 0}},
     .profile = 2},
    {.name = "NoBypassUnlessConfigured",
     .line = "disable lvbbypass in qwp.",
     .settings = {{L"CopyEngineBehaviour", 0}}},
    {.name = "BypassAsConfigured",
     .line = "With LvbBypass",
     .bypass = true,
     .settings = {{L"CopyEngineBehaviour", 0}, {L"UseLVB", 0}}},
};

class Device : public testing::TestWithParam<Choice> {};

TEST_P(Device, SettlesOnWhatWorksAndShowsThePicture) {
    const Choice& choice = GetParam();
    using enum CopyEngine::CopyEngineBehaviour;
    TestPlatform platform(choice.platform);
    LogCapture log;
    Registry registry;
    registry.SupportAllQueues();
    // Written before the row's own settings, so a row that names CopyEngineBehaviour itself has
    // the last word.
    registry.SetUser(L"CopyEngineBehaviour", static_cast<uint32_t>(Default));
    for (const auto& [name, value] : choice.settings)
        registry.SetUser(name, value);
    // Set just before the session is made, so that the single failure falls on the session's own
    // call.
    if (choice.failsOnce)
        platform.FailCall(choice.failsOnce, E_FAIL, standins::kOnce);

    Session session({.renderer = kHybrid, .profile = choice.profile}, choice.renderer);
    EXPECT_TRUE(log.Has(choice.line));
    // Comparing with the flag checks both directions: a row without queues fails if the line does
    // appear.
    EXPECT_EQ(log.Count("(CopyEngineLvbDest) Using Kobu") > 0, choice.queues);
    EXPECT_EQ(log.Count("With LvbBypass") > 0, choice.bypass);
    EXPECT_EQ(session.Context().GetCopyEngineBehaviour() != None, choice.queues);
    // The seed comes from the row's name, so that rows draw different noise and each run of a row
    // draws the same.
    const Image picture = Noise(320, 240, std::hash<std::string>()(choice.name));
    EXPECT_TRUE(DrawImage(session.Primary(), picture, 0, 0));
    EXPECT_EQ(session.EndFrame(), RenderResult::Done);
    EXPECT_TRUE(ScreenShows(picture));
}

INSTANTIATE_TEST_SUITE_P(, Device, testing::ValuesIn(kChoices), testing::PrintToStringParamName());

// The cases sit on both sides of the limit: 0x66 still has a name of its own, while 0x67 and 0x70
// share the last one.
TEST(ShaderModelName, NamesEachModelUpTo66AndThoseAfterTogether) {
    const std::pair<int, const char*> cases[] = {{0x51, "D3D_SHADER_MODEL_5_1"},
                                                 {0x60, "D3D_SHADER_MODEL_6_0"},
                                                 {0x66, "D3D_SHADER_MODEL_6_6"},
                                                 {0x67, "D3D_SHADER_MODEL_6_7+"},
                                                 {0x70, "D3D_SHADER_MODEL_6_7+"}};
    for (const auto& [model, name] : cases)
        EXPECT_EQ(tev::gfx::GetShaderModelName(static_cast<D3D_SHADER_MODEL>(model)), name);
}

}  // namespace
}  // namespace test

#include <gtest/gtest.h>

#include "core/config/Configuration.h"
#include "core/config/GfxRenderContext.h"
#include "core/config/RenderCapsCache.h"
#include "core/host/Host.h"
#include "standins/platform/hooks/ExportHook.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Printers.h"
#include "tests/support/Registry.h"

namespace tev::gfx {
namespace {

using CopyEngine::CopyEngineBehaviour;

constexpr wchar_t kPolicyKey[] = L"Software\\Policies\\Ambrel\\Teb Client\\Graphics Engine";

class Configuration : public testing::Test {
protected:
    test::Registry registry;
    test::LogCapture log;
};

TEST_F(Configuration, EachValueSetsItsSettingFromEitherHive) {
#define SETTING(expression) [](GfxRenderContext& c) { return static_cast<uint32_t>(c.expression); }
#define RENDER(field) SETTING(GetD3DCommandSettings()->field)
    const struct {
        const wchar_t* name;
        uint32_t value;
        uint32_t byDefault;
        uint32_t expected;
        uint32_t (*read)(GfxRenderContext&);
    } cases[] = {
        {L"UseDirect3D", 1, 0, 1, SETTING(GetHwState(HwKind::Rendering))},
        {L"UseDirect3D", 7, 1, 0, SETTING(IsHwRenderingEnabled())},
        {L"UseHwDecoding", 0, 0, 2, SETTING(GetHwState(HwKind::Decoding))},
        {L"Direct3DVersion", 0, 1, 0, SETTING(GetDirect3DVersion())},
        {L"UseD3DHybrid", 2, 1, 0, SETTING(IsD3DHybrid())},
        {L"UseD3D11", 0, 1, 0, SETTING(IsUseD3D11())},
        {L"UseD3D11", 2, 1, 0, RENDER(directCompositionInUse)},
        {L"UseD3D11Hybrid", 0, 1, 0, SETTING(IsD3D11Hybrid())},
        {L"UseWarp", 1, 0, 1, SETTING(IsUseWarp())},
        {L"D3DCommandExecuteOption", 0, 2, 0, RENDER(commands.executeOption)},
        {L"D3DCommandExecuteOption", 3, 0, 1, RENDER(commands.executeOptionExplicit)},
        {L"D3DCommandExecuteOption", 4, 2, 2, RENDER(commands.executeOption)},
        {L"D3DMaxQueuedCommands", 9, 50, 9, RENDER(commands.maxQueuedCommands)},
        {L"D3DMaxCommandLists", 8, 20, 8, RENDER(commands.maxCommandLists)},
        {L"CopyEngineBehaviour", 0x101, 0x81, 0x101, SETTING(GetCopyEngineBehaviour())},
        {L"D3DEnableUploadBufferPool", 0, 1, 0, RENDER(enableUploadBufferPool)},
        {L"D3DUploadBufferMaxPoolSize", 200000000, 500000000, 200000000, RENDER(uploadBufferMaxPoolSize)},
        {L"D3DUploadBufferMaxPoolSize", 199999999, 1, 0, RENDER(enableUploadBufferPool)},
        {L"OptimizeGpuMemoryUse", 256, 2, 3, RENDER(commands.executeOption)},
        {L"OptimizeGpuMemoryUse", 0, 0, 1, RENDER(optimizeGpuMemoryUseConfigured)},
        {L"EnableDisplayableTextureCheck", 0, 1, 0, RENDER(enableDisplayableTextureCheck)},
        {L"D3DRecoverCopyEngineFailure", 0, 1, 0, RENDER(recoverCopyEngineFailure)},
        {L"EnableOptimizedBltCopy", 5, 0, 1, RENDER(enableOptimizedBltCopy)},
        {L"UseMultiGPUs", 1, 0, 1, SETTING(IsUseMultiGPUs())},
        {L"EnableGpuPreference", 1, 0, 1, SETTING(IsGpuPreferenceEnabled())},
        {L"UseLVB", 1, 1, 0, SETTING(IsLvbBypass())},
        {L"UseLVB", 0, 0, 1, SETTING(IsUseLvbConfigured())},
        {L"QueryHWCap", 1, 0, 1, SETTING(IsQueryHWCap())},
        {L"MaxHWContext", 4, UINT32_MAX, 4, SETTING(GetMaxHWContext())},
        {L"EnableOverlay", 0, 1, 0, SETTING(IsOverlayEnabled())},
        {L"EnableVisualization", 1, 0, 0, SETTING(IsVisualizationEnabled())},  // there is no plug-in here
        {L"VisualInst", 1, 0, 1, SETTING(IsVisualInst())},
        {L"Profile", 1, 0, 1, SETTING(IsProfileEnabled())},
        {L"GdiPreferQuality", 0, 1, 0, SETTING(IsGdiPreferQuality())},
        {L"PresentDevice", 0, 2, 0, SETTING(GetPresentDevice())},
        {L"PresentDevice", 3, 2, 2, SETTING(GetPresentDevice())},
        {L"PresentDevice", 3, 0, 1, SETTING(IsPresentDeviceConfigured())},
        {L"UseGpuForColorConversion", 0, 1, 0, SETTING(IsUseGpuForColorConversion())},
        {L"EnableDxgiDebug", 1, 0, 1, SETTING(IsDxgiDebug())},
        {L"EnableDxgiDebug", 2, 0, 1, SETTING(IsDxgiDebugBreak())},
        {L"UseDirectComposition", 0, 1, 0, SETTING(IsDirectCompositionEnabled())},
        {L"EnableSelfCheck", 0, 0x81, 0x9D, SETTING(GetCopyEngineBehaviour())},
    };
    // Each context looks for the default adapter, which takes Wine a third of a second.
    GetGpuDescription();
    const standins::ExportHook noAdapters(
        L"dxgi.dll", "CreateDXGIFactory2", +[](UINT, REFIID, void**) { return E_FAIL; });
    GfxRenderContext defaults;
    for (const auto& [name, value, byDefault, expected, read] : cases) {
        EXPECT_EQ(read(defaults), byDefault) << name;
        for (const auto set : {&test::Registry::SetMachine, &test::Registry::SetUser}) {
            (registry.*set)(name, value);
            GfxRenderContext context;
            GfxRenderContext copy(context);
            EXPECT_EQ(read(copy), expected) << name << " = " << value;
            registry.Clear();
        }
    }
}

TEST_F(Configuration, TheUsersKeyWinsAndAloneDecidesWhatCountsAsConfigured) {
    registry.SetMachine(L"D3DMaxCommandLists", 5);
    registry.SetMachine(L"D3DMaxQueuedCommands", 6);
    registry.SetMachine(L"UseLVB", 1);
    registry.SetMachine(L"PresentDevice", 1);
    registry.SetUser(L"D3DMaxCommandLists", 7);
    const Settings settings = GfxRenderContext::ReadConfiguration();
    EXPECT_EQ(settings.render.commands.maxCommandLists, 7u);
    EXPECT_EQ(settings.render.commands.maxQueuedCommands, 6u);
    EXPECT_EQ(settings.presentDevice, PresentDeviceKind::D3D9);
    EXPECT_FALSE(settings.presentDeviceConfigured);
    EXPECT_EQ(settings.lvbBypass, 1);
}

TEST_F(Configuration, AnUnknownDirect3DVersionCountsOnlyWithTenBitColor) {
    registry.SetMachine(L"Direct3DVersion", 0);
    registry.SetUser(L"Direct3DVersion", 2);
    EXPECT_EQ(GfxRenderContext::ReadConfiguration().direct3DVersion, 0u);
    registry.SetUser(L"TenBitColor", 1);
    EXPECT_EQ(GfxRenderContext::ReadConfiguration().direct3DVersion, 1u);
}

TEST_F(Configuration, ThePolicySwitchesHardwareOffAndWarpOn) {
    registry.Set(HKEY_LOCAL_MACHINE, kPolicyKey, L"HWAcceleration", 0, KEY_WOW64_32KEY);
    registry.SetUser(L"UseDirect3D", 1);
    const Settings settings = GfxRenderContext::ReadConfiguration();
    EXPECT_EQ(settings.hwRendering, HwState::On);
    EXPECT_EQ(settings.hwDecoding, HwState::Off);
    EXPECT_EQ(settings.useWarp, 1u);
    Settings policyOnly;
    GfxRenderContext::DefaultConfigurationPolicyOnly(policyOnly);
    EXPECT_EQ(policyOnly.hwRendering, HwState::Off);
    EXPECT_EQ(policyOnly.useWarp, 0u) << "which the module key's pass decides";

    const uint64_t tooLong = 0;
    registry.SetRaw(HKEY_LOCAL_MACHINE, kPolicyKey, L"HWAcceleration", REG_QWORD, &tooLong, 8, KEY_WOW64_32KEY);
    EXPECT_EQ(GfxRenderContext::ReadConfiguration().hwDecoding, HwState::Unset);
    EXPECT_TRUE(log.Has("DefaultConfiguration :: Failed to read HWAcceleration policy key. hResult = 234"));
}

TEST_F(Configuration, AValueOfAnotherTypeEndsTheReadingThere) {
    registry.SetUser(L"UseD3DHybrid", 0);
    registry.SetRaw(HKEY_CURRENT_USER, test::Registry::kModuleKey, L"UseD3D11", REG_SZ, L"0", 4);
    registry.SetUser(L"UseWarp", 1);
    const Settings settings = GfxRenderContext::ReadConfiguration();
    EXPECT_EQ(settings.useD3DHybrid, 0u);
    EXPECT_EQ(settings.useD3D11, 1u);
    EXPECT_EQ(settings.useWarp, 0u);
    EXPECT_EQ(settings.copyEngineBehaviour, CopyEngineBehaviour::Default);
    EXPECT_TRUE(log.Has("ReadConfiguration :: Exeption in read registry UseD3D11"));
}

TEST_F(Configuration, TheSelfCheckKeepsTheQueuesThatHaveAGoodRecord) {
    const auto behaviour = [] {
        return static_cast<uint32_t>(GfxRenderContext::ReadConfiguration().copyEngineBehaviour);
    };
    registry.SetRenderCaps(L"COPY_ENGINE");
    registry.SetRenderCaps(L"D3D_ENGINE", 2);
    EXPECT_EQ(behaviour(), 0x85u);

    RenderCapsCache cache;
    ASSERT_TRUE(cache.SaveRenderSupport({EngineType::ComputeEngine, true, 100, 2000, 50}));
    EXPECT_EQ(behaviour(), 0x8Du);
    RenderSupportRecord record = {EngineType::ComputeEngine};
    ASSERT_TRUE(cache.ReadRenderSupport(record));
    EXPECT_EQ(std::tuple(record.numberOfFrames, record.renderTimeInMs, record.framesPerSecond),
              std::tuple(100u, 2000u, 50u));

    RegDeleteKeyValueW(HKEY_CURRENT_USER, cache.GetKeyPath(EngineType::CopyEngine).c_str(), L"FramePerSecond");
    EXPECT_EQ(behaviour(), 0x89u);

    EXPECT_EQ(cache.GetRunState(), RunState::None);
    EXPECT_TRUE(cache.SetRunState(1) && cache.GetRunState() == RunState::One);
    EXPECT_TRUE(cache.SetRunState(0) && cache.GetRunState() == RunState::Other);
}

TEST_F(Configuration, ScreenCaptureProtectionNeedsBothTheRegistryAndTheHost) {
    static bool hostAgrees;
    static TevMemIniTable table = {.MemIniGetBool = [](const char* section, const char* key, int32_t) -> int32_t {
        return hostAgrees && std::string(section) + key == "ServerVelamenScreenCapture";
    }};
    for (const uint32_t value : {0, 1, 2}) {
        registry.Set(HKEY_LOCAL_MACHINE, L"Software\\Ambrel\\Teb Client", L"EnableVelamen", value);
        g_host.memIni = &table;
        for (const bool agrees : {false, true}) {
            hostAgrees = agrees;
            EXPECT_EQ(IsVelamenScreenCaptureEnabled(), value == 1 && agrees);
        }
        g_host.memIni = nullptr;
        EXPECT_FALSE(IsVelamenScreenCaptureEnabled());
    }
    registry.SetRaw(HKEY_LOCAL_MACHINE, L"Software\\Ambrel\\Teb Client", L"EnableVelamen", REG_BINARY, "\1\0\0", 4);
    EXPECT_TRUE(IsVelamenEnabledInRegistry()) << "the protection does not hang on the value's type";
}

TEST_F(Configuration, ThePanelSitsAtTheTopRightOfTheChosenMonitor) {
    GfxRenderContext context;
    SessionLayout layout = {1, 0, 2720, 1080, {{{}, {0, 0, 1920, 1080}}, {{}, {1920, 100, 2720, 700}}}};
    context.SetSessionLayout(layout);
    EXPECT_EQ(context.PanelRect(), (RECT{2350, 100, 2720, 286}));
    layout.monitorIndex = 2;
    context.SetSessionLayout(layout);
    EXPECT_EQ(context.PanelRect(), (RECT{2350, 100, 2720, 286}));

    SessionLayout storage;
    EXPECT_EQ(context.GetSessionLayout(&storage)->monitors.size(), 2u);
    std::string text;
    context.SetString("kept for the host, whatever its length");
    EXPECT_EQ(*GfxRenderContext(context).GetString(&text), "kept for the host, whatever its length");
}

}  // namespace
}  // namespace tev::gfx

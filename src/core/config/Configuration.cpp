#include "core/config/Configuration.h"

#include <cstdlib>
#include <exception>
#include <utility>

#include "core/config/GfxRenderContext.h"
#include "core/config/RegistryKey.h"
#include "core/config/RenderCapsCache.h"
#include "core/host/Host.h"
#include "core/log/Log.h"
#include "core/system/Adapters.h"
#include "core/system/GraphicsLibraries.h"

namespace tev::gfx {
namespace {

using CopyEngine::CommandExecuteOption;
using CopyEngine::CopyEngineBehaviour;

HwState ToHwState(uint32_t value) {
    return value == 1 ? HwState::On : HwState::Off;
}

// Leaves the field alone, and answers false, when the key lacks the value.
template <class Field>
bool Read(const RegistryKey& key, const wchar_t* name, Field& field) {
    const std::optional<uint32_t> value = key.ReadDword(name);
    if (!value)
        return false;
    if constexpr (std::is_same_v<Field, HwState>)
        field = ToHwState(*value);
    else
        field = static_cast<Field>(*value);
    return true;
}

// The values that count only once the whole key has been read.
struct DeferredValues {
    std::optional<uint32_t> direct3DVersion;
    std::optional<uint32_t> executeOption;
    std::optional<uint32_t> presentDevice;
    std::optional<uint32_t> useLvb;
    bool hasUseWarp = false;
};

// The order matters: an unreadable value costs all that follow it.
DeferredValues ReadValues(const RegistryKey& key, Settings& settings) {
    DeferredValues deferred;
    D3DRenderSettings& render = settings.render;
    Read(key, L"UseDirect3D", settings.hwRendering);
    Read(key, L"UseHwDecoding", settings.hwDecoding);
    Read(key, L"Direct3DVersion", deferred.direct3DVersion);
    Read(key, L"UseD3DHybrid", settings.useD3DHybrid);
    Read(key, L"UseD3D11", settings.useD3D11);
    Read(key, L"UseD3D11Hybrid", settings.useD3D11Hybrid);
    deferred.hasUseWarp = Read(key, L"UseWarp", settings.useWarp);
    Read(key, L"D3DCommandExecuteOption", deferred.executeOption);
    Read(key, L"D3DMaxQueuedCommands", render.commands.maxQueuedCommands);
    Read(key, L"D3DMaxCommandLists", render.commands.maxCommandLists);
    Read(key, L"CopyEngineBehaviour", settings.copyEngineBehaviour);
    Read(key, L"D3DEnableUploadBufferPool", render.enableUploadBufferPool);
    Read(key, L"D3DUploadBufferMaxPoolSize", render.uploadBufferMaxPoolSize);
    render.optimizeGpuMemoryUseConfigured = Read(key, L"OptimizeGpuMemoryUse", render.optimizeGpuMemoryUse);
    Read(key, L"EnableDisplayableTextureCheck", render.enableDisplayableTextureCheck);
    Read(key, L"D3DRecoverCopyEngineFailure", render.recoverCopyEngineFailure);
    render.enableOptimizedBltCopyConfigured = Read(key, L"EnableOptimizedBltCopy", render.enableOptimizedBltCopy);
    Read(key, L"TenBitColor", settings.tenBitColor);
    Read(key, L"UseMultiGPUs", settings.useMultiGPUs);
    Read(key, L"EnableGpuPreference", settings.enableGpuPreference);
    settings.useLvbConfigured = Read(key, L"UseLVB", deferred.useLvb);
    Read(key, L"QueryHWCap", settings.queryHWCap);
    Read(key, L"MaxHWContext", settings.maxHWContext);
    Read(key, L"EnableOverlay", settings.enableOverlay);
    Read(key, L"EnableVisualization", settings.enableVisualization);
    Read(key, L"VisualInst", settings.visualInst);
    Read(key, L"Profile", settings.profile);
    Read(key, L"GdiPreferQuality", settings.gdiPreferQuality);
    settings.presentDeviceConfigured = Read(key, L"PresentDevice", deferred.presentDevice);
    Read(key, L"UseGpuForColorConversion", settings.useGpuForColorConversion);
    Read(key, L"EnableDxgiDebug", settings.enableDxgiDebug);
    Read(key, L"UseDirectComposition", settings.useDirectComposition);
    Read(key, L"EnableSelfCheck", settings.enableSelfCheck);
    return deferred;
}

void ApplyDeferredValues(const DeferredValues& deferred, Settings& settings) {
    constexpr uint32_t kSmallestUploadPool = 200'000'000;
    D3DRenderSettings& render = settings.render;

    const uint32_t version = deferred.direct3DVersion.value_or(settings.direct3DVersion);
    if (version <= 1 || settings.tenBitColor == 1)
        settings.direct3DVersion = version != 0;
    if (deferred.presentDevice && PresentDeviceKind{*deferred.presentDevice} <= PresentDeviceKind::D3D11Hybrid)
        settings.presentDevice = PresentDeviceKind{*deferred.presentDevice};
    if (deferred.executeOption &&
        CommandExecuteOption{*deferred.executeOption} <= CommandExecuteOption::ExecuteAndWait) {
        render.commands.executeOption = CommandExecuteOption{*deferred.executeOption};
        render.commands.executeOptionExplicit = 1;
    }
    if (render.optimizeGpuMemoryUse)
        settings.OptimizeGpuMemoryUse();
    if (render.uploadBufferMaxPoolSize < kSmallestUploadPool) {
        TRACE_INFO("upload pool too small to be used", render.uploadBufferMaxPoolSize);
        render.enableUploadBufferPool = false;
    }
    settings.lvbBypass = deferred.useLvb.value_or(0) == 0;
    if (settings.hwAcceleration == 0 && !deferred.hasUseWarp)
        settings.useWarp = 1;
}

struct ProcessKeyName {
    ProcessKeyName() { _ultow(GetCurrentProcessId(), text, 10); }
    wchar_t text[16];
};

}  // namespace

void GfxRenderContext::ReadConfigurationValues(Settings& settings, const RegistryKey& key) {
    if (key)
        ApplyDeferredValues(ReadValues(key, settings), settings);
    else
        TRACE_INFO("module key not opened", key.Status());
}

void GfxRenderContext::DefaultConfigurationPolicyOnly(Settings& settings) {
    const RegistryKey key =
        RegistryKey::Open(HKEY_LOCAL_MACHINE, L"Software\\Policies\\Ambrel\\Teb Client\\Graphics Engine",
                          KEY_QUERY_VALUE | KEY_WOW64_32KEY);
    const LSTATUS status = key.ReadUntyped(L"HWAcceleration", settings.hwAcceleration);
    if (status == ERROR_SUCCESS) {
        settings.hwRendering = settings.hwDecoding = ToHwState(settings.hwAcceleration);
    } else if (status != ERROR_FILE_NOT_FOUND) {
        LogError("%s :: Failed to read HWAcceleration policy key. hResult = %d",
                 "tev::gfx::GfxRenderContext::DefaultConfiguration", status);
    }
}

void GfxRenderContext::DefaultConfiguration(Settings& settings) {
    DefaultConfigurationPolicyOnly(settings);
    ReadConfigurationValues(settings, RegistryKey::OpenMachineModuleKey());
}

void GfxRenderContext::ReadConfigurationFromUserHive(Settings& settings) {
    ReadConfigurationValues(settings, RegistryKey::Open(HKEY_CURRENT_USER, kModuleKeyPath, KEY_READ));
}

void GfxRenderContext::QueryDefaultAdapter() {
    if (FAILED(DXGIDynamic::Init()))
        return;
    const GpuVendorClass vendor = GetAdapterVendor(GetDefaultAdapterOwnFactory().Get());
    SetDefaultAdapterVendor(vendor);
    TRACE_INFO("default adapter", GpuVendorToString(vendor));
}

// A Direct3D 12 queue stays on only when a stored rendering test says that it works.
void GfxRenderContext::RunSelfCheck(Settings& settings) {
    constexpr std::pair<EngineType, CopyEngineBehaviour> kQueues[] = {
        {EngineType::D3DEngine, CopyEngineBehaviour::DirectQueue},
        {EngineType::CopyEngine, CopyEngineBehaviour::CopyQueue},
        {EngineType::ComputeEngine, CopyEngineBehaviour::ComputeQueue}};

    if (settings.enableSelfCheck == 0 || settings.copyEngineBehaviour == CopyEngineBehaviour::None) {
        TRACE_INFO("self check skipped");
        return;
    }
    const std::unique_ptr<IRenderCapsCache> cache = CreateRenderCapsCache();
    if (!cache) {
        TRACE_ERROR("no render-capabilities cache");
        return;
    }
    for (const auto& [engine, queue] : kQueues) {
        RenderSupportRecord record = {engine};
        if (!cache->ReadRenderSupport(record) || !record.supported)
            settings.copyEngineBehaviour = Without(settings.copyEngineBehaviour, queue);
        TRACE_INFO(cache->EngineTypeName(engine), record.supported, record.numberOfFrames, record.renderTimeInMs,
                   record.framesPerSecond);
    }
}

Settings GfxRenderContext::ReadConfiguration() {
    Settings settings;
    try {
        QueryDefaultAdapter();
        DefaultConfiguration(settings);
        ReadConfigurationFromUserHive(settings);
        RunSelfCheck(settings);
        settings.render.directCompositionInUse = settings.IsDirectCompositionEnabled();
    } catch (const std::exception& error) {
        LogError("%s :: Exeption in read registry %s", "ReadConfiguration", error.what());
    }
    return settings;
}

bool IsVelamenEnabledInRegistry() {
    uint32_t value = 0;
    RegistryKey::Open(HKEY_LOCAL_MACHINE, L"Software\\Ambrel\\Teb Client", KEY_READ)
        .ReadUntyped(L"EnableVelamen", value);
    TRACE_INFO("EnableVelamen", value);
    return value == 1;
}

bool IsVelamenScreenCaptureEnabled() {
    return IsVelamenEnabledInRegistry() && GetHostSetting("Server", "VelamenScreenCapture", false);
}

void SaveProcessRecord(const ProcessRecord& record) {
    const RegistryKey module = RegistryKey::Create(HKEY_CURRENT_USER, kModuleKeyPath, KEY_READ | KEY_CREATE_SUB_KEY);
    if (!module) {
        LogError("%s :: create_unique_key_nothrow failed with error 0x%x", "tev::gfx::Renderer::SaveConfiguration",
                 HRESULT_FROM_WIN32(module.Status()));
        return;
    }
    const RegistryKey key =
        RegistryKey::Create(module.Get(), ProcessKeyName().text, KEY_SET_VALUE, REG_OPTION_VOLATILE);
    key.WriteDword(L"Renderer", static_cast<uint32_t>(record.renderer));
    key.WriteDword(L"HWContext", record.hardwareContexts);
    key.WriteDword(L"SWContext", record.softwareContexts);
    key.WriteDword(L"VideoCodecType", record.codec);
}

void DeleteProcessRecord() {
    if (const RegistryKey module = RegistryKey::Open(HKEY_CURRENT_USER, kModuleKeyPath, KEY_READ))
        RegDeleteKeyW(module.Get(), ProcessKeyName().text);
}

}  // namespace tev::gfx

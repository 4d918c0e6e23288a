#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "core/IWindows.h"
#include "core/config/Settings.h"
#include "core/util/Handles.h"
#include "core/util/LiveObject.h"
#include "vistrel/VistrelContext.h"

namespace tev::gfx {

class RegistryKey;

// Takes no lock. Only the dim settings may change while another thread presents.
class GfxRenderContext final : public VistrelContext, public LiveObject<GfxRenderContext> {
public:
    // Loads the visualization plug-in and reads the registry.
    GfxRenderContext();
    // The copy loads the plug-in for itself.
    GfxRenderContext(const GfxRenderContext& other);

    void* Destroy(unsigned flags) override;
    void SetSessionWidth(uint32_t width) override { session_.width = width; }
    void SetSessionHeight(uint32_t height) override { session_.height = height; }
    void SetTextTracking(uint8_t on) override { session_.textTracking = on; }
    uint32_t GetSessionWidth() const override { return session_.width; }
    uint32_t GetSessionHeight() const override { return session_.height; }
    uint8_t IsTextTracking() const override { return session_.textTracking; }
    void SetHwRendering(bool on) override { settings_.hwRendering = on ? HwState::On : HwState::Off; }
    void SetHwDecoding(bool on) override { settings_.hwDecoding = on ? HwState::On : HwState::Off; }
    void SetUseD3DHybrid(uint8_t on) override { settings_.useD3DHybrid = on; }
    bool IsHwRenderingEnabled() const override { return settings_.hwRendering != HwState::Off; }
    bool IsHwDecodingEnabled() const override { return settings_.hwDecoding != HwState::Off; }
    bool IsD3DHybrid() const override { return settings_.useD3DHybrid == 1; }
    void SetEnableOverlay(uint8_t on) override { settings_.enableOverlay = on; }
    void SetEnableVisualization(uint8_t on) override { settings_.enableVisualization = on; }
    void SetVisualInst(uint8_t on) override { settings_.visualInst = on; }
    void SetProfile(uint8_t on) override { settings_.profile = on; }
    void SetPresentDevice(PresentDeviceKind kind) override { settings_.presentDevice = kind; }
    bool IsOverlayEnabled() const override { return settings_.enableOverlay == 1; }
    bool IsVisualizationEnabled() const override { return settings_.enableVisualization == 1 && plugIn_; }
    bool IsVisualInst() const override { return settings_.visualInst == 1; }
    bool IsProfileEnabled() const override { return settings_.profile == 1; }
    bool IsGdiPreferQuality() const override { return settings_.gdiPreferQuality == 1; }
    PresentDeviceKind GetPresentDevice() const override { return settings_.presentDevice; }
    uint8_t IsPresentDeviceConfigured() const override { return settings_.presentDeviceConfigured; }
    void SetQwProfile(int32_t profile) override;
    uint32_t GetQwProfile() const override { return session_.qwProfile; }
    _Colorspace GetColorMode() const override { return session_.colorMode; }
    void SetColorMode(_Colorspace mode) override { session_.colorMode = mode; }
    void SetSingleHWContext() override { settings_.maxHWContext = 1; }
    uint32_t GetMaxHWContext() const override { return settings_.maxHWContext; }
    HwState GetHwState(HwKind kind) const override;
    void SetHwState(HwKind kind, HwState state) override;
    RECT* GetRect(RECT* result) const override { return &(*result = session_.panelRect); }
    bool IsQueryHWCap() const override { return settings_.queryHWCap == 1; }
    void SetDimSettings(uint8_t on, uint16_t percentage) override { dim_ = {on, percentage}; }
    DimSettings* GetDimSettings(DimSettings* result) const override { return &(*result = dim_); }
    void SetStatisticsSource(StatisticsSource* source) override { session_.statisticsSource = source; }
    StatisticsSource* GetStatisticsSource() const override { return session_.statisticsSource; }
    void SetString(const std::string& text) override;
    std::string* GetString(std::string* result) const override;

    void SetUseD3D11(uint8_t on) override { settings_.useD3D11 = on; }
    bool IsUseD3D11() const override { return settings_.useD3D11 == 1; }
    void SetUseD3D11Hybrid(uint8_t on) override { settings_.useD3D11Hybrid = on; }
    bool IsD3D11Hybrid() const override { return settings_.useD3D11Hybrid == 1; }
    void SetUseWarp(uint8_t on) override { settings_.useWarp = on; }
    bool IsUseWarp() const override { return settings_.useWarp == 1; }
    void SetCopyEngineBehaviour(CopyEngine::CopyEngineBehaviour flags) override {
        settings_.copyEngineBehaviour = flags;
    }
    CopyEngine::CopyEngineBehaviour GetCopyEngineBehaviour() const override { return settings_.copyEngineBehaviour; }
    void SetOptimizeGpuMemoryUse(bool on) override;
    void SetUseMultiGPUs(uint8_t on) override { settings_.useMultiGPUs = on; }
    bool IsUseMultiGPUs() const override { return settings_.useMultiGPUs == 1; }
    bool IsGpuPreferenceEnabled() const override { return settings_.enableGpuPreference == 1; }
    D3DRenderSettings* GetD3DCommandSettings() override { return &settings_.render; }
    void SetDirect3DVersion(uint32_t version) override { settings_.direct3DVersion = version; }
    uint32_t GetDirect3DVersion() const override { return settings_.direct3DVersion; }
    uint32_t GetBitsPerComponent() const override { return session_.colorMode == Colorspace10Bit ? 10 : 8; }
    PantoscanProc GetPantoscanProc() const override { return pantoscan_; }
    GfxStatistics* GetStatistics() override { return &session_.statistics; }
    void SetWindow(HWND window) override { session_.window = window; }
    HWND GetWindow() const override { return session_.window; }
    void SetIWindows(IWindows* windows) override;
    IWindows* GetIWindows() const override { return Windows().get(); }
    void SetSessionLayout(const SessionLayout& layout) override;
    SessionLayout* GetSessionLayout(SessionLayout* result) const override;
    void SetSessionRecording(uint8_t on) override { session_.recording = on; }
    uint8_t IsSessionRecording() const override { return session_.recording; }
    void SetLvbBypass(uint8_t on) override { settings_.lvbBypass = on; }
    uint8_t IsLvbBypass() const override { return settings_.lvbBypass; }
    uint8_t IsUseLvbConfigured() const override { return settings_.useLvbConfigured; }
    bool IsUseGpuForColorConversion() const override { return settings_.useGpuForColorConversion == 1; }
    bool IsDxgiDebug() const override { return settings_.enableDxgiDebug & kDxgiDebug; }
    bool IsDxgiDebugBreak() const override { return settings_.enableDxgiDebug & kDxgiDebugBreak; }
    bool IsDirectCompositionEnabled() const override { return settings_.IsDirectCompositionEnabled(); }

    // The registry configuration: the defaults, overridden by the policy, then the machine's module key, then the
    // user's, then cut down by the self check. A value that cannot be read is logged and ends the reading there.
    static Settings ReadConfiguration();
    // The policy, then the machine's module key.
    static void DefaultConfiguration(Settings& settings);
    static void DefaultConfigurationPolicyOnly(Settings& settings);
    static void ReadConfigurationFromUserHive(Settings& settings);
    // One pass over the values of a key, which may not have opened.
    static void ReadConfigurationValues(Settings& settings, const RegistryKey& key);
    // Which vendor's the default adapter is, for every renderer of the process.
    static void QueryDefaultAdapter();
    // Clears each copy-engine queue that the render-capabilities cache does not confirm.
    static void RunSelfCheck(Settings& settings);

    // SetSessionLayout, but a failure throws.
    void AdoptLayout(const SessionLayout& layout);
    // SetSessionLayout has failed, which it cannot tell the host.
    bool IsLayoutLost() const { return session_.layoutLost; }

    // The same values, for callers inside the DLL.
    const RECT& PanelRect() const { return session_.panelRect; }
    DimSettings Dim() const { return dim_; }
    const SessionLayout& Layout() const { return session_.layout; }
    // Null once the session has dropped the set.
    std::shared_ptr<IWindows> Windows() const { return session_.windows.lock(); }

private:
    static constexpr uint32_t kDxgiDebug = 1;
    static constexpr uint32_t kDxgiDebugBreak = 2;

    struct Session {
        HWND window = nullptr;
        uint32_t width = 0;
        uint32_t height = 0;
        uint8_t textTracking = 0;
        uint8_t recording = 0;
        uint32_t qwProfile = 2;
        _Colorspace colorMode = ColorspaceRgb32;
        std::weak_ptr<IWindows> windows;
        RECT panelRect = {};
        SessionLayout layout;
        bool layoutLost = false;
        GfxStatistics statistics = {};
        StatisticsSource* statisticsSource = nullptr;
        std::string text;
    };

    void LoadPlugIn();

    Settings settings_;
    Session session_;
    std::atomic<DimSettings> dim_;
    UniqueModule plugIn_;
    PantoscanProc pantoscan_ = nullptr;
};

}  // namespace tev::gfx

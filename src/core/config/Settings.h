#pragma once

#include "vistrel/VistrelContext.h"

namespace tev::gfx {

// Everything that the registry can set, with its default. A flag is on only when it is exactly 1.
struct Settings {
    HwState hwRendering = HwState::Unset;
    HwState hwDecoding = HwState::Unset;
    uint32_t hwAcceleration = 1;
    uint32_t direct3DVersion = 1;
    uint32_t useD3DHybrid = 1;
    uint32_t useD3D11 = 1;
    uint32_t useD3D11Hybrid = 1;
    uint32_t useWarp = 0;
    D3DRenderSettings render;
    CopyEngine::CopyEngineBehaviour copyEngineBehaviour = CopyEngine::CopyEngineBehaviour::Default;
    uint32_t tenBitColor = 0;
    uint32_t useMultiGPUs = 0;
    uint32_t enableGpuPreference = 0;
    uint32_t enableOverlay = 1;
    uint32_t enableVisualization = 1;
    uint32_t visualInst = 0;
    uint32_t profile = 0;
    uint32_t gdiPreferQuality = 1;
    PresentDeviceKind presentDevice = PresentDeviceKind::D3D11Hybrid;
    bool presentDeviceConfigured = false;
    uint32_t useGpuForColorConversion = 1;
    uint32_t queryHWCap = 0;
    uint32_t maxHWContext = UINT32_MAX;
    uint8_t lvbBypass = 1;
    bool useLvbConfigured = false;
    uint32_t enableDxgiDebug = 0;
    uint32_t useDirectComposition = 1;
    uint32_t enableSelfCheck = 1;

    bool IsDirectCompositionEnabled() const { return useDirectComposition != 0 && useD3D11 == 1; }

    void OptimizeGpuMemoryUse() {
        render.commands.executeOption = CopyEngine::CommandExecuteOption::ExecuteAndWait;
        render.commands.executeOptionExplicit = 1;
    }
};

}  // namespace tev::gfx

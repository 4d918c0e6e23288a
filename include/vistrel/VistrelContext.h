#pragma once

#include <vector>

#include "vistrel/GfxContext.h"
#include "vistrel/Visualization.h"

struct MonitorRects {
    RECT window;
    RECT session;
};
VISTREL_SIZE(MonitorRects, 32);

struct SessionLayout {
    uint16_t monitorIndex = 0;  // the monitor of the instrumentation panel
    uint32_t dpiScaled = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<MonitorRects> monitors;
};
VISTREL_SIZE(SessionLayout, 40);
VISTREL_OFFSET(SessionLayout, width, 8);
VISTREL_OFFSET(SessionLayout, monitors, 16);

namespace CopyEngine {

enum class CommandExecuteOption : uint32_t {
    Record = 0,
    ExecuteWhenFull = 1,  // once more than maxQueuedCommands are recorded
    Execute = 2,
    ExecuteAndWait = 3,
};

// A queue's bit counts only together with UseD3D12.
enum class CopyEngineBehaviour : uint32_t {
    None = 0,
    UseD3D12 = 0x1,
    OwnD3D12Destination = 0x2,
    CopyQueue = 0x4,
    ComputeQueue = 0x8,
    DirectQueue = 0x10,
    ReadbackDestination = 0x20,
    WholeTextureOnEmptyRects = 0x40,
    AnyGpuVendor = 0x80,
    KeepD3D12OnFailure = 0x100,
    Default = UseD3D12 | CopyQueue | ComputeQueue | DirectQueue | AnyGpuVendor,
};

constexpr CopyEngineBehaviour operator|(CopyEngineBehaviour a, CopyEngineBehaviour b) {
    return CopyEngineBehaviour{static_cast<uint32_t>(a) | static_cast<uint32_t>(b)};
}

constexpr CopyEngineBehaviour Without(CopyEngineBehaviour flags, CopyEngineBehaviour removed) {
    return CopyEngineBehaviour{static_cast<uint32_t>(flags) & ~static_cast<uint32_t>(removed)};
}

constexpr bool HasAll(CopyEngineBehaviour flags, CopyEngineBehaviour wanted) {
    return (flags | wanted) == flags;
}

}  // namespace CopyEngine

struct D3DCommandSettings {
    uint32_t maxQueuedCommands = 50;
    uint32_t maxCommandLists = 20;
    CopyEngine::CommandExecuteOption executeOption = CopyEngine::CommandExecuteOption::Execute;
    uint32_t executeOptionExplicit = 0;
};
VISTREL_SIZE(D3DCommandSettings, 16);

struct D3DRenderSettings {
    D3DCommandSettings commands;
    uint32_t uploadBufferMaxPoolSize = 500'000'000;
    bool enableUploadBufferPool = true;
    bool optimizeGpuMemoryUse = false;
    bool optimizeGpuMemoryUseConfigured = false;
    bool enableDisplayableTextureCheck = true;
    bool recoverCopyEngineFailure = true;
    bool directCompositionInUse = false;
    bool enableOptimizedBltCopy = false;
    bool enableOptimizedBltCopyConfigured = false;
};
VISTREL_SIZE(D3DRenderSettings, 28);
VISTREL_OFFSET(D3DRenderSettings, uploadBufferMaxPoolSize, 16);
VISTREL_OFFSET(D3DRenderSettings, enableUploadBufferPool, 20);

namespace tev::gfx {

class IWindows;

// The further operations of every context that Vistrel makes; reach them by static_cast. A host that passes a context
// of its own to GfxInitRenderer must first give it the window and the layout.
class VistrelContext : public GfxContext {
public:
    virtual void SetUseD3D11(uint8_t on) = 0;
    virtual bool IsUseD3D11() const = 0;
    virtual void SetUseD3D11Hybrid(uint8_t on) = 0;
    virtual bool IsD3D11Hybrid() const = 0;
    virtual void SetUseWarp(uint8_t on) = 0;
    virtual bool IsUseWarp() const = 0;
    virtual void SetCopyEngineBehaviour(CopyEngine::CopyEngineBehaviour flags) = 0;
    virtual CopyEngine::CopyEngineBehaviour GetCopyEngineBehaviour() const = 0;
    // True makes every GPU command execute and wait; false changes nothing.
    virtual void SetOptimizeGpuMemoryUse(bool on) = 0;
    virtual void SetUseMultiGPUs(uint8_t on) = 0;
    virtual bool IsUseMultiGPUs() const = 0;
    virtual bool IsGpuPreferenceEnabled() const = 0;
    virtual D3DRenderSettings* GetD3DCommandSettings() = 0;
    virtual void SetDirect3DVersion(uint32_t version) = 0;
    virtual uint32_t GetDirect3DVersion() const = 0;
    virtual uint32_t GetBitsPerComponent() const = 0;
    virtual PantoscanProc GetPantoscanProc() const = 0;
    virtual GfxStatistics* GetStatistics() = 0;
    virtual void SetWindow(HWND window) = 0;
    virtual HWND GetWindow() const = 0;
    // Not owning: once the set is gone, the answer is null.
    virtual void SetIWindows(IWindows* windows) = 0;
    virtual IWindows* GetIWindows() const = 0;
    // These two need a host with the DLL's standard library. GetSessionLayout constructs its result in raw storage.
    virtual void SetSessionLayout(const SessionLayout& layout) = 0;
    virtual SessionLayout* GetSessionLayout(SessionLayout* result) const = 0;
    virtual void SetSessionRecording(uint8_t on) = 0;
    virtual uint8_t IsSessionRecording() const = 0;
    virtual void SetLvbBypass(uint8_t on) = 0;
    virtual uint8_t IsLvbBypass() const = 0;
    virtual uint8_t IsUseLvbConfigured() const = 0;
    virtual bool IsUseGpuForColorConversion() const = 0;
    virtual bool IsDxgiDebug() const = 0;
    virtual bool IsDxgiDebugBreak() const = 0;
    virtual bool IsDirectCompositionEnabled() const = 0;

protected:
    ~VistrelContext() = default;
};

}  // namespace tev::gfx

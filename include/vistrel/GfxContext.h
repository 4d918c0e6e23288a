#pragma once

#include <windows.h>

#include <string>

#include "vistrel/Abi.h"
#include "vistrel/Statistics.h"
#include "vistrel/Types.h"

namespace tev::gfx {

enum class HwKind : uint32_t { Rendering = 0, Decoding = 1 };
enum class HwState : uint32_t { Unset = 0, On = 1, Off = 2 };

// How the GDI renderer presents when the hybrid setting is on.
enum class PresentDeviceKind : uint32_t { Gdi = 0, D3D9 = 1, D3D11Hybrid = 2 };

struct DimSettings {
    uint8_t on;
    uint16_t percentage;  // of the brightness that remains
};
VISTREL_SIZE(DimSettings, 4);
VISTREL_OFFSET(DimSettings, percentage, 2);

// The settings of a session. A flag counts as on only when it is exactly 1. Each renderer works on a copy, which
// GfxRenderer::GetGfxContext hands out. Free a context from CreateGfxContext with Destroy(kDestroyAndFree).
class GfxContext {
public:
    virtual void* Destroy(unsigned flags) = 0;
    virtual void SetSessionWidth(uint32_t width) = 0;
    virtual void SetSessionHeight(uint32_t height) = 0;
    virtual void SetTextTracking(uint8_t on) = 0;
    virtual uint32_t GetSessionWidth() const = 0;
    virtual uint32_t GetSessionHeight() const = 0;
    virtual uint8_t IsTextTracking() const = 0;
    virtual void SetHwRendering(bool on) = 0;
    virtual void SetHwDecoding(bool on) = 0;
    virtual void SetUseD3DHybrid(uint8_t on) = 0;
    virtual bool IsHwRenderingEnabled() const = 0;
    virtual bool IsHwDecodingEnabled() const = 0;
    virtual bool IsD3DHybrid() const = 0;
    virtual void SetEnableOverlay(uint8_t on) = 0;
    virtual void SetEnableVisualization(uint8_t on) = 0;
    virtual void SetVisualInst(uint8_t on) = 0;
    virtual void SetProfile(uint8_t on) = 0;
    virtual void SetPresentDevice(PresentDeviceKind kind) = 0;
    virtual bool IsOverlayEnabled() const = 0;
    virtual bool IsVisualizationEnabled() const = 0;
    virtual bool IsVisualInst() const = 0;
    virtual bool IsProfileEnabled() const = 0;
    virtual bool IsGdiPreferQuality() const = 0;
    virtual PresentDeviceKind GetPresentDevice() const = 0;
    virtual uint8_t IsPresentDeviceConfigured() const { return 0; }
    // A profile outside 2 to 4 switches hardware rendering and decoding off.
    virtual void SetQwProfile(int32_t profile) = 0;
    virtual uint32_t GetQwProfile() const = 0;
    virtual _Colorspace GetColorMode() const = 0;
    virtual void SetColorMode(_Colorspace mode) = 0;
    virtual void SetSingleHWContext() = 0;
    virtual uint32_t GetMaxHWContext() const = 0;
    virtual HwState GetHwState(HwKind kind) const = 0;
    virtual void SetHwState(HwKind kind, HwState state) = 0;
    // The area of the instrumentation panel.
    virtual RECT* GetRect(RECT* result) const = 0;
    virtual bool IsQueryHWCap() const = 0;
    virtual void SetDimSettings(uint8_t on, uint16_t percentage) = 0;
    virtual DimSettings* GetDimSettings(DimSettings* result) const = 0;
    virtual void SetStatisticsSource(StatisticsSource* source) = 0;
    virtual StatisticsSource* GetStatisticsSource() const = 0;
    // These two need a host with the DLL's standard library. GetString constructs its result in raw storage.
    virtual void SetString(const std::string& text) = 0;
    virtual std::string* GetString(std::string* result) const = 0;

protected:
    ~GfxContext() = default;
};

}  // namespace tev::gfx

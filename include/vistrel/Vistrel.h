// The exports of Vistrel.dll, and through its includes all else that a host needs.
#pragma once

#include <windows.h>

#include "vistrel/GfxRenderer.h"
#include "vistrel/HostTables.h"
#include "vistrel/VistrelContext.h"

struct GfxContextHolder {
    tev::gfx::GfxContext* context;  // from CreateGfxContext, or a renderer's
};

struct GfxInitRendererParams {
    HWND mainWindow;
    uint32_t sessionWidth;
    uint32_t sessionHeight;
    uint8_t textTracking;  // honoured with profile 3
    uint32_t qwProfile;
    _Colorspace gcColorMode;
    uint16_t virtualChannel;
    uint8_t isSessionRecording;
    uint8_t enableHwAcceleration;
    uint8_t useWarp;
    uint32_t transport;
    // When given, a copy of this context holds the settings, the window and the layout in place of the fields above.
    const GfxContextHolder* hostContext;
};
VISTREL_SIZE(GfxInitRendererParams, 48);
VISTREL_OFFSET(GfxInitRendererParams, sessionWidth, 8);
VISTREL_OFFSET(GfxInitRendererParams, textTracking, 16);
VISTREL_OFFSET(GfxInitRendererParams, qwProfile, 20);
VISTREL_OFFSET(GfxInitRendererParams, gcColorMode, 24);
VISTREL_OFFSET(GfxInitRendererParams, virtualChannel, 28);
VISTREL_OFFSET(GfxInitRendererParams, isSessionRecording, 30);
VISTREL_OFFSET(GfxInitRendererParams, enableHwAcceleration, 31);
VISTREL_OFFSET(GfxInitRendererParams, useWarp, 32);
VISTREL_OFFSET(GfxInitRendererParams, transport, 36);
VISTREL_OFFSET(GfxInitRendererParams, hostContext, 40);

struct GfxGraphParams {
    static constexpr uint32_t kApplyViewOffset = 1;
    static constexpr uint32_t kApplyViewSize = 2;
    static constexpr uint32_t kApplyMainWindowSize = 4;

    uint32_t reserved0;
    uint32_t flags;
    _QWPoint viewOffset;
    uint32_t viewWidth;
    uint32_t viewHeight;
    uint32_t mainWindowWidth;
    uint32_t mainWindowHeight;
    uint8_t reserved1[16];
    uint32_t scaling;
    uint32_t scrolling;
};
VISTREL_SIZE(GfxGraphParams, 56);
VISTREL_OFFSET(GfxGraphParams, flags, 4);
VISTREL_OFFSET(GfxGraphParams, viewOffset, 8);
VISTREL_OFFSET(GfxGraphParams, viewWidth, 16);
VISTREL_OFFSET(GfxGraphParams, mainWindowWidth, 24);
VISTREL_OFFSET(GfxGraphParams, scaling, 48);
VISTREL_OFFSET(GfxGraphParams, scrolling, 52);

extern "C" {

// The first and the last call of a session; no other export may run at the same time as either.
void GfxLoadTable(const TevTableLoader* loader, TebEngHandle engine);
void GfxUnloadTable();

// A VistrelContext with the defaults and the registry's settings, or null.
tev::gfx::GfxContext* CreateGfxContext();

// The best renderer that works here, or null.
tev::gfx::GfxRenderer* GfxInitRenderer(const GfxInitRendererParams* params);

// The renderer may be null in these three: the modes and the list then hold for the next one.
int32_t GfxSetGraphParam(tev::gfx::GfxRenderer* renderer, const GfxGraphParams* params);
bool GfxSetSeamlessMode(tev::gfx::GfxRenderer* renderer, bool on);
void GfxRegisterSeamless(tev::gfx::GfxRenderer* renderer, VornWindowInfo* const* listHead);

// Converts rectangles of the Y, Cb and Cr planes (BT.601, studio range) to the same places of `destination`.
bool ColorConvertYuvToRgb(_Colorspace sourceFormat, _Colorspace destinationFormat, const int32_t steps[3],
                          const uint8_t* const planes[3], const _QWRect* rects, uint8_t count,
                          tev::gfx::IDecodeBuffer* destination);
}

#pragma once

#include <windows.h>

#include "vistrel/VistrelContext.h"

namespace tev::gfx {

// All zero when it cannot be read.
OSVERSIONINFOW GetOsVersionInfo();
uint32_t GetOsMajorVersion();
bool IsBuildNumberOrGreater(uint32_t build);
bool IsWindows11OrGreater();
bool IsWindows11_24H2OrGreater();

bool IsProccessDPIAware();
bool IsServerKRV();

// A visible, ordinary top-level window with a client area.
bool IsCapturableWindow(HWND window);

// Texts for the log and the instrumentation panel.
const char* GetDpiModeText(const SessionLayout& layout);
const char* GetTransportName(uint32_t transport);

}  // namespace tev::gfx

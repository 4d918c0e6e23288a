// Which GPUs there are, and which of them drive displays. Nothing is cached, and failures are only traced.
#pragma once

#include <windows.h>

#include <dxgi.h>

#include <map>
#include <vector>

#include "core/system/GpuVendor.h"
#include "core/util/Handles.h"

namespace tev::gfx {

using GpuVendorClass = CopyEngine::GpuVendor;
using VendorMap = std::map<GpuVendorClass, std::vector<ComPtr<IDXGIAdapter1>>>;

// A Win32 error code.
LONG GetDisplayConfig(uint32_t flags, std::vector<DISPLAYCONFIG_PATH_INFO>& paths,
                      std::vector<DISPLAYCONFIG_MODE_INFO>& modes);

// Whether more than one adapter drives displays. `driving` receives those that do.
bool CheckMultiGpuBeingUsed(IDXGIFactory1* factory, VendorMap& driving);
bool CheckMultiGpuBeingUsedOwnFactory();

// Of the adapters that drive displays: NVIDIA's before AMD's before Intel's.
ComPtr<IDXGIAdapter1> GetAdapterWithPreference(IDXGIFactory1* factory);

// The adapter of the primary display, or else the first.
ComPtr<IDXGIAdapter1> GetDefaultAdapter(IDXGIFactory1* factory);
ComPtr<IDXGIAdapter1> GetDefaultAdapterOwnFactory();

GpuVendorClass GetAdapterVendor(IDXGIAdapter* adapter);

// The default adapter's vendor as GfxRenderContext::QueryDefaultAdapter last found it; every new context asks.
GpuVendorClass GetDefaultAdapterVendor();
void SetDefaultAdapterVendor(GpuVendorClass vendor);

// Whether there is an NVIDIA, AMD or Intel adapter.
bool GpuPresent();

}  // namespace tev::gfx

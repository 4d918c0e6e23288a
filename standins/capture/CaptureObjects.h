// The runtime objects behind CaptureService.
#pragma once

#include <windows.h>

#include <dxgi.h>

#include <string_view>

namespace standins {

HRESULT WINAPI WrapDxgiDevice(IDXGIDevice* device, IUnknown** wrapped);

// REGDB_E_CLASSNOTREG for a class that is not one of the capture's.
HRESULT GetCaptureFactory(std::wstring_view className, REFIID id, void** factory);

}  // namespace standins

// As much of Windows.Graphics.Capture as we call, which the MinGW headers lack. The methods are in slot order; those
// after the last that we need are left out.
#pragma once

#include <windows.h>

#include <dxgiformat.h>
#include <inspectable.h>

#include <cstdint>

namespace tev::gfx::wgc {

constexpr wchar_t kItemClass[] = L"Windows.Graphics.Capture.GraphicsCaptureItem";
constexpr wchar_t kFramePoolClass[] = L"Windows.Graphics.Capture.Direct3D11CaptureFramePool";

struct SizeInt32 {
    int32_t width;
    int32_t height;
};

struct IClosable : IInspectable {
    virtual HRESULT Close() = 0;
};

struct IDirect3DDevice : IInspectable {};

struct IDirect3DDxgiInterfaceAccess : IUnknown {
    virtual HRESULT GetInterface(REFIID id, void** object) = 0;
};

struct IGraphicsCaptureItem : IInspectable {
    virtual HRESULT get_DisplayName(HSTRING* name) = 0;
    virtual HRESULT get_Size(SizeInt32* size) = 0;
};

struct IGraphicsCaptureItemInterop : IUnknown {
    virtual HRESULT CreateForWindow(HWND window, REFIID id, void** item) = 0;
};

struct IGraphicsCaptureSession : IInspectable {
    virtual HRESULT StartCapture() = 0;
};

struct IGraphicsCaptureSession3 : IInspectable {
    virtual HRESULT get_IsBorderRequired(bool* required) = 0;
    virtual HRESULT put_IsBorderRequired(bool required) = 0;
};

struct IDirect3D11CaptureFrame : IInspectable {
    virtual HRESULT get_Surface(IInspectable** surface) = 0;
    virtual HRESULT get_SystemRelativeTime(int64_t* time) = 0;
    virtual HRESULT get_ContentSize(SizeInt32* size) = 0;
};

struct IDirect3D11CaptureFramePool : IInspectable {
    virtual HRESULT Recreate(IDirect3DDevice* device, DXGI_FORMAT format, int32_t bufferCount, SizeInt32 size) = 0;
    virtual HRESULT TryGetNextFrame(IDirect3D11CaptureFrame** frame) = 0;
    virtual HRESULT add_FrameArrived(IUnknown* handler, int64_t* token) = 0;
    virtual HRESULT remove_FrameArrived(int64_t token) = 0;
    virtual HRESULT CreateCaptureSession(IGraphicsCaptureItem* item, IGraphicsCaptureSession** session) = 0;
};

struct IDirect3D11CaptureFramePoolStatics2 : IInspectable {
    virtual HRESULT CreateFreeThreaded(IDirect3DDevice* device, DXGI_FORMAT format, int32_t bufferCount, SizeInt32 size,
                                       IDirect3D11CaptureFramePool** pool) = 0;
};

}  // namespace tev::gfx::wgc

// clang-format off
#define WGC_INTERFACE_ID(name, ...) __CRT_UUID_DECL(tev::gfx::wgc::name, __VA_ARGS__)
WGC_INTERFACE_ID(IClosable,
                 0x30D5A829, 0x7FA4, 0x4026, 0x83, 0xBB, 0xD7, 0x5B, 0xAE, 0x4E, 0xA9, 0x9E)
WGC_INTERFACE_ID(IDirect3DDevice,
                 0xA37624AB, 0x8D5F, 0x4650, 0x9D, 0x3E, 0x9E, 0xAE, 0x3D, 0x9B, 0xC6, 0x70)
WGC_INTERFACE_ID(IDirect3DDxgiInterfaceAccess,
                 0xA9B3D012, 0x3DF2, 0x4EE3, 0xB8, 0xD1, 0x86, 0x95, 0xF4, 0x57, 0xD3, 0xC1)
WGC_INTERFACE_ID(IGraphicsCaptureItem,
                 0x79C3F95B, 0x31F7, 0x4EC2, 0xA4, 0x64, 0x63, 0x2E, 0xF5, 0xD3, 0x07, 0x60)
WGC_INTERFACE_ID(IGraphicsCaptureItemInterop,
                 0x3628E81B, 0x3CAC, 0x4C60, 0xB7, 0xF4, 0x23, 0xCE, 0x0E, 0x0C, 0x33, 0x56)
WGC_INTERFACE_ID(IGraphicsCaptureSession3,
                 0xF2CDD966, 0x22AE, 0x5EA1, 0x95, 0x96, 0x3A, 0x28, 0x93, 0x44, 0xC3, 0xBE)
WGC_INTERFACE_ID(IDirect3D11CaptureFramePoolStatics2,
                 0x589B103F, 0x6BBC, 0x5DF5, 0xA9, 0x91, 0x02, 0xE2, 0x8B, 0x3B, 0x66, 0xD5)
#undef WGC_INTERFACE_ID
// clang-format on

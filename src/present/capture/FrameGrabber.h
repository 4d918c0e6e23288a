#pragma once

#include <windows.h>

#include <d3d11.h>

#include <system_error>

#include "core/util/Handles.h"
#include "present/capture/CaptureInterfaces.h"

namespace tev::gfx {

struct WinRtError : std::system_error {
    explicit WinRtError(HRESULT result) : std::system_error(result, std::system_category()) {}
};

inline void ThrowIfFailed(HRESULT result) {
    if (FAILED(result))
        throw WinRtError(result);
}

// Takes one frame of a window through Windows.Graphics.Capture. Its steps are called once each and in order, and throw
// WinRtError for a failure that they do not return. All that they obtain is a member, so that it is given back even
// after a structured exception.
class FrameGrabber {
public:
    struct Frame {
        ID3D11Texture2D* texture;  // null when no frame came; lent by the grabber
        RECT content;              // the part of the texture that shows the window
    };

    FrameGrabber() = default;
    FrameGrabber(const FrameGrabber&) = delete;
    FrameGrabber& operator=(const FrameGrabber&) = delete;
    ~FrameGrabber();

    HRESULT WrapDevice(IDXGIDevice* device);
    HRESULT SelectWindow(HWND window);
    Frame Grab();

private:
    template <class Factory>
    void GetFactory(const wchar_t* className, ComPtr<Factory>& factory);
    void StartSession();
    bool WaitForFrame();

    UniqueModule direct3D_;
    UniqueModule runtime_;
    ComPtr<IInspectable> wrappedDevice_;
    ComPtr<wgc::IDirect3DDevice> device_;
    ComPtr<wgc::IGraphicsCaptureItemInterop> itemFactory_;
    ComPtr<wgc::IGraphicsCaptureItem> item_;
    ComPtr<wgc::IDirect3D11CaptureFramePoolStatics2> poolFactory_;
    ComPtr<wgc::IDirect3D11CaptureFramePool> pool_;
    ComPtr<wgc::IGraphicsCaptureSession> session_;
    ComPtr<wgc::IGraphicsCaptureSession3> border_;
    ComPtr<wgc::IDirect3D11CaptureFrame> frame_;
    ComPtr<IInspectable> surface_;
    ComPtr<wgc::IDirect3DDxgiInterfaceAccess> surfaceAccess_;
    ComPtr<ID3D11Texture2D> texture_;
};

}  // namespace tev::gfx

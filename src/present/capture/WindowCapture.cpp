#include "present/capture/WindowCapture.h"

#include <dwmapi.h>
#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "core/Rect.h"
#include "core/log/Log.h"
#include "core/log/Trace.h"
#include "core/system/SystemInfo.h"
#include "gpu/Textures.h"
#include "present/capture/FileSignatureUtils.h"
#include "present/capture/FrameGrabber.h"
#include "present/capture/StructuredExceptions.h"

namespace tev::gfx {
namespace {

constexpr char kName[] = "WGCCaptureWindow";
constexpr size_t kFramePixelSize = 4;
constexpr size_t kMaxBandSize = 8 << 20;

// Only its low half is significant.
uint32_t WindowNumber(HWND window) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

RECT GetFrameBounds(HWND window) {
    RECT frame = {};
    const HRESULT result = DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof(frame));
    if (FAILED(result)) {
        LogError("%s :: Failed to call DwmGetWindowAttribute, error=0x%x. Falling back to GetWindowRect().", kName,
                 result);
        GetWindowRect(window, &frame);
    }
    return frame;
}

// Where the requested part of the client area lies in a frame, which shows the whole window.
std::optional<RECT> LocateInFrame(HWND window, const _QWPoint& origin, const CaptureSize& size) {
    RECT client = {};
    POINT clientOnScreen = {};
    GetClientRect(window, &client);
    ClientToScreen(window, &clientOnScreen);
    const RECT frame = GetFrameBounds(window);
    const POINT offset = {Saturate(int64_t{std::max(0L, clientOnScreen.x - frame.left)} + origin.x),
                          Saturate(int64_t{std::max(0L, clientOnScreen.y - frame.top)} + origin.y)};
    // The offset is in the frame's coordinates, which the client rectangle is not.
    if (!PtInRect(&client, {origin.x, origin.y})) {
        LogError("%s :: Computed client offset is outside client area, offX=%d, offY=%d.", kName, offset.x, offset.y);
        return std::nullopt;
    }

    const int32_t width = std::min(size.width, Width(client) - origin.x);
    const int32_t height = std::min(size.height, Height(client) - origin.y);
    if (width < 1 || height < 1) {
        LogError("%s :: Adjusted width or height is zero or less, width=%d, height=%d.", kName, width, height);
        return std::nullopt;
    }
    return RectFromPositionSize(offset.x, offset.y, width, height);
}

// Gives the end of what it wrote.
uint8_t* PackRow(uint8_t* to, const uint8_t* from, size_t width, _Colorspace format) {
    if (format == ColorspaceRgb32)
        return std::copy_n(from, width * kFramePixelSize, to);
    for (size_t x = 0; x < width; ++x, to += 3)
        std::memcpy(to, from + x * kFramePixelSize, 3);
    return to;
}

// One capture. It owns all that its steps obtain, as TranslateSehException demands.
class WindowCapture {
public:
    WindowCapture(ID3D11Device* device, ID3D11DeviceContext* context) : device_(device), context_(context) {}
    WindowCapture(const WindowCapture&) = delete;
    WindowCapture& operator=(const WindowCapture&) = delete;
    ~WindowCapture() { Unmap(); }

    bool Run(HWND window, const _QWPoint& origin, CaptureSize& size, uint8_t* destination) {
        if (!WrapDevice() || !SelectWindow(window))
            return false;
        const std::optional<RECT> area = LocateInFrame(window_, origin, size);
        if (!area)
            return false;
        const FrameGrabber::Frame frame = grabber_.Grab();
        if (!frame.texture)
            return Refuse("%s :: No frame arrived.", kName);
        if (!RectContainsRect(frame.content, *area))
            return Refuse("%s :: The area to copy is outside the captured frame of %d x %d.", kName,
                          Width(frame.content), Height(frame.content));
        CopyInBands(frame.texture, *area, size.format, destination);
        size.width = Width(*area);
        size.height = Height(*area);
        return true;
    }

private:
    bool WrapDevice() {
        if (const HRESULT result = device_->QueryInterface(IID_PPV_ARGS(&dxgiDevice_)); FAILED(result))
            return Refuse("%s :: Failed to get DXGI device, hr=0x%x.", kName, result);
        if (const HRESULT result = grabber_.WrapDevice(dxgiDevice_.Get()); FAILED(result))
            return Refuse("%s :: CreateDirect3D11DeviceFromDXGIDevice failed, hr=0x%x.", kName, result);
        return true;
    }

    bool SelectWindow(HWND start) {
        window_ = start;
        while (window_ && !IsCapturableWindow(window_))
            window_ = GetParent(window_);
        HRESULT result = E_FAIL;
        try {
            if (window_ && filesignature::FileSignatureUtils::GetInstance().IsWindowOwnedByAmbrelProcess(window_))
                result = grabber_.SelectWindow(window_);
            else if (window_)
                LogError("%s :: Window hwnd=0x%x is not owned by a Ambrel process.", kName, WindowNumber(window_));
        } catch (const WinRtError& error) {
            return Refuse("%s :: Exception thrown, msg=%s.", kName, error.what());
        }
        return SUCCEEDED(result) || Refuse("%s :: Could not find an appropriate window, hwnd=0x%x, hr=0x%x.", kName,
                                           WindowNumber(window_), result);
    }

    void CopyInBands(ID3D11Texture2D* frame, const RECT& area, _Colorspace format, uint8_t* destination) {
        const UINT width = Width(area);
        const UINT bottom = area.bottom;
        const UINT bandRows = std::clamp<size_t>(kMaxBandSize / (width * kFramePixelSize), 1, Height(area));
        const D3D11_TEXTURE2D_DESC desc = {.Width = width,
                                           .Height = bandRows,
                                           .MipLevels = 1,
                                           .ArraySize = 1,
                                           .Format = DXGI_FORMAT_B8G8R8A8_UNORM,
                                           .SampleDesc = {.Count = 1},
                                           .Usage = D3D11_USAGE_STAGING,
                                           .CPUAccessFlags = D3D11_CPU_ACCESS_READ};
        ThrowIfFailed(CreateCheckedTexture2D(*device_, desc, &staging_));

        for (UINT top = area.top; top < bottom; top += bandRows) {
            const UINT rows = std::min(bandRows, bottom - top);
            const D3D11_BOX box = {static_cast<UINT>(area.left), top, 0, static_cast<UINT>(area.right), top + rows, 1};
            context_->CopySubresourceRegion(staging_.Get(), 0, 0, 0, 0, frame, 0, &box);
            D3D11_MAPPED_SUBRESOURCE band;
            ThrowIfFailed(context_->Map(staging_.Get(), 0, D3D11_MAP_READ, 0, &band));
            mapped_ = true;
            for (size_t row = 0; row < rows; ++row)
                destination =
                    PackRow(destination, static_cast<uint8_t*>(band.pData) + row * band.RowPitch, width, format);
            Unmap();
        }
    }

    void Unmap() {
        if (std::exchange(mapped_, false))
            context_->Unmap(staging_.Get(), 0);
    }

    ID3D11Device* const device_;
    ID3D11DeviceContext* const context_;
    ComPtr<IDXGIDevice> dxgiDevice_;
    FrameGrabber grabber_;
    HWND window_ = nullptr;
    ComPtr<ID3D11Texture2D> staging_;
    bool mapped_ = false;
};

}  // namespace

bool WGCCaptureWindow(ID3D11Device* device, ID3D11DeviceContext* context, HWND window, const _QWPoint& origin,
                      CaptureSize& size, uint8_t* destination) {
    if (!device || !context || !window)
        return Refuse("%s :: Invalid device, context or window handle.", kName);
    if (!destination)
        return Refuse("%s :: Invalid destination.", kName);
    if (size.format != ColorspaceRgb32 && size.format != ColorspaceRgb24)
        return Refuse("%s :: Unsupported color space %d.", kName, size.format);
    // Never undone: the runtime's capture threads outlive the call. A thread that is already in a single-threaded
    // apartment has COM too, and the capture's objects are free-threaded.
    if (const HRESULT result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        FAILED(result) && result != RPC_E_CHANGED_MODE) {
        TRACE_ERROR(kName, result);
        return false;
    }

    try {
        WindowCapture capture(device, context);
        bool captured = false;
        TranslateSehException([&] { captured = capture.Run(window, origin, size, destination); });
        return captured;
    } catch (const WinRtError& error) {
        return Refuse("%s :: winrt exception thrown, msg=%s.", kName, error.what());
    } catch (const std::exception& error) {
        return Refuse("%s :: c++ exception thrown, msg=%s.", kName, error.what());
    }
}

}  // namespace tev::gfx

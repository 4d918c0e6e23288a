#include "present/capture/FrameGrabber.h"

#include <roapi.h>
#include <winstring.h>

#include <cwchar>

#include "core/Rect.h"
#include "core/util/Edge.h"
#include "present/capture/StructuredExceptions.h"

namespace tev::gfx {
namespace {

constexpr int kFrameTries = 100;
constexpr DWORD kMillisecondsBetweenTries = 50;

void Close(IUnknown* object) {
    ComPtr<wgc::IClosable> closable;
    const auto close = [&] {
        if (object && SUCCEEDED(object->QueryInterface(IID_PPV_ARGS(&closable))))
            closable->Close();
    };
    Guarded("WGCCaptureWindow", [&] { TranslateSehException(close); });
}

}  // namespace

FrameGrabber::~FrameGrabber() {
    Close(frame_.Get());
    Close(session_.Get());
    Close(pool_.Get());
}

HRESULT FrameGrabber::WrapDevice(IDXGIDevice* device) {
    using WrapProc = HRESULT(WINAPI*)(IDXGIDevice*, IInspectable**);
    direct3D_ = LoadLibraryByName(L"d3d11.dll");
    const auto wrap = direct3D_ ? FindProc<WrapProc>(direct3D_.get(), "CreateDirect3D11DeviceFromDXGIDevice") : nullptr;
    const HRESULT result = wrap ? wrap(device, &wrappedDevice_) : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    return FAILED(result) ? result : wrappedDevice_.As(&device_);
}

template <class Factory>
void FrameGrabber::GetFactory(const wchar_t* className, ComPtr<Factory>& factory) {
    if (!runtime_)
        runtime_ = LoadLibraryByName(L"combase.dll");
    if (!runtime_)
        throw WinRtError(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    const auto referToString =
        FindProc<decltype(&WindowsCreateStringReference)>(runtime_.get(), "WindowsCreateStringReference");
    const auto getFactory = FindProc<decltype(&RoGetActivationFactory)>(runtime_.get(), "RoGetActivationFactory");
    if (!referToString || !getFactory)
        throw WinRtError(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));

    HSTRING_HEADER header;
    HSTRING name;
    ThrowIfFailed(referToString(className, std::wcslen(className), &header, &name));
    ThrowIfFailed(getFactory(name, IID_PPV_ARGS(&factory)));
}

HRESULT FrameGrabber::SelectWindow(HWND window) {
    GetFactory(wgc::kItemClass, itemFactory_);
    return itemFactory_->CreateForWindow(window, IID_PPV_ARGS(&item_));
}

FrameGrabber::Frame FrameGrabber::Grab() {
    StartSession();
    if (!WaitForFrame())
        return {};
    ThrowIfFailed(frame_->get_Surface(&surface_));
    ThrowIfFailed(surface_.As(&surfaceAccess_));
    ThrowIfFailed(surfaceAccess_->GetInterface(IID_PPV_ARGS(&texture_)));

    // The two differ when the window has been resized since the pool was made.
    wgc::SizeInt32 content = {};
    D3D11_TEXTURE2D_DESC desc;
    ThrowIfFailed(frame_->get_ContentSize(&content));
    texture_->GetDesc(&desc);
    return {texture_.Get(),
            Intersection(RectFromSize(content.width, content.height), RectFromSize(desc.Width, desc.Height))};
}

void FrameGrabber::StartSession() {
    wgc::SizeInt32 size = {};
    ThrowIfFailed(item_->get_Size(&size));
    GetFactory(wgc::kFramePoolClass, poolFactory_);
    // Free-threaded, because the calling thread has no dispatcher.
    ThrowIfFailed(poolFactory_->CreateFreeThreaded(device_.Get(), DXGI_FORMAT_B8G8R8A8_UNORM, 1, size, &pool_));
    ThrowIfFailed(pool_->CreateCaptureSession(item_.Get(), &session_));
    // Only a runtime that has the property has the interface.
    if (SUCCEEDED(session_.As(&border_)))
        ThrowIfFailed(border_->put_IsBorderRequired(false));
    ThrowIfFailed(session_->StartCapture());
}

bool FrameGrabber::WaitForFrame() {
    for (int attempt = 0; attempt < kFrameTries; ++attempt) {
        ThrowIfFailed(pool_->TryGetNextFrame(&frame_));
        if (frame_)
            return true;
        Sleep(kMillisecondsBetweenTries);
    }
    return false;
}

}  // namespace tev::gfx

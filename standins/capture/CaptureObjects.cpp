#include "standins/capture/CaptureObjects.h"

#include <d3d11.h>
#include <objbase.h>
#include <wrl/client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "standins/capture/CaptureService.h"

namespace standins {
namespace {

using Microsoft::WRL::ComPtr;

[[noreturn]] HRESULT NotCovered() {
    std::fputs("A call that the capture stand-in does not cover.\n", stderr);
    std::abort();
}

CaptureService& Service() {
    return CaptureService::Current();
}

// The interfaces are declared apart from the DLL's, so that a slip in either shows. A slot that is not covered needs no
// arguments.
struct Inspectable : IUnknown {
    virtual HRESULT GetIids() { NotCovered(); }
    virtual HRESULT GetRuntimeClassName() { NotCovered(); }
    virtual HRESULT GetTrustLevel() { NotCovered(); }
};

struct Closable : Inspectable {
    static constexpr wchar_t kId[] = L"{30D5A829-7FA4-4026-83BB-D75BAE4EA99E}";
    Closable() { ++Service().unclosedObjects; }

    virtual HRESULT Close() {
        Service().unclosedObjects -= !std::exchange(closed, true);
        return Service().Enter("Close");
    }

    bool closed = false;
};

struct DeviceInterface : Inspectable {
    static constexpr wchar_t kId[] = L"{A37624AB-8D5F-4650-9D3E-9EAE3D9BC670}";
};

struct SurfaceInterface : Inspectable {
    static constexpr wchar_t kId[] = L"{0BF4A146-13C1-4694-BEE3-7ABF15EAF586}";
};

struct DxgiAccess : IUnknown {
    static constexpr wchar_t kId[] = L"{A9B3D012-3DF2-4EE3-B8D1-8695F457D3C1}";
    virtual HRESULT GetInterface(REFIID id, void** object) {
        const HRESULT result = Service().Enter("GetInterface");
        return FAILED(result) ? result : native->QueryInterface(id, object);
    }

    ComPtr<IUnknown> native;
};

template <class First, class... Others>
class Object final : public First, public Others... {
public:
    static ComPtr<Object> Make() {
        ComPtr<Object> object;
        *object.GetAddressOf() = new Object;
        return object;
    }

    HRESULT QueryInterface(REFIID id, void** object) override {
        *object = id == __uuidof(IUnknown) ? static_cast<First*>(this) : nullptr;
        if (!*object && !(Offer<First>(id, object) || ... || Offer<Others>(id, object)))
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    ULONG AddRef() override { return ++references_; }

    ULONG Release() override {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    Object() { ++Service().liveObjects; }
    ~Object() { --Service().liveObjects; }

    template <class Interface>
    bool Offer(REFIID id, void** object) {
        IID offered;
        if (FAILED(IIDFromString(Interface::kId, &offered)) || id != offered)
            return false;
        *object = static_cast<Interface*>(this);
        return true;
    }

    ULONG references_ = 1;
};

using Device = Object<DxgiAccess, DeviceInterface>;
using Surface = Object<SurfaceInterface, DxgiAccess>;

struct Item : Inspectable {
    static constexpr wchar_t kId[] = L"{79C3F95B-31F7-4EC2-A464-632EF5D30760}";
    virtual HRESULT GetDisplayName() { NotCovered(); }
    virtual HRESULT GetSize(SIZE* size) {
        const RECT frame = Service().FrameBounds(window);
        *size = {frame.right - frame.left, frame.bottom - frame.top};
        return Service().Enter("GetSize");
    }

    HWND window = nullptr;
};

struct ItemInterop : IUnknown {
    static constexpr wchar_t kId[] = L"{3628E81B-3CAC-4C60-B7F4-23CE0E0C3356}";
    virtual HRESULT CreateForWindow(HWND window, REFIID id, void** result) {
        if (const HRESULT entered = Service().Enter("CreateForWindow"); FAILED(entered))
            return entered;
        if (GetAncestor(window, GA_ROOT) != window)
            return E_INVALIDARG;
        const auto item = Object<Item>::Make();
        item->window = window;
        return item->QueryInterface(id, result);
    }
};

struct Frame : Inspectable {
    static constexpr wchar_t kId[] = L"{FA50C623-38DA-4B32-ACF3-FA9734AD800E}";
    virtual HRESULT GetSurface(SurfaceInterface** result) {
        if (const HRESULT entered = Service().Enter("GetSurface"); FAILED(entered))
            return entered;
        *result = ComPtr<Surface>(surface).Detach();
        return S_OK;
    }
    virtual HRESULT GetSystemRelativeTime() { NotCovered(); }
    virtual HRESULT GetContentSize(SIZE* size) {
        *size = contentSize;
        return Service().Enter("GetContentSize");
    }

    ComPtr<Surface> surface;
    SIZE contentSize = {};
};

struct Session : Inspectable {
    static constexpr wchar_t kId[] = L"{814E42A9-F70F-4AD7-939B-FDDCC6EB880D}";
    virtual HRESULT StartCapture() {
        Service().capturedWindow = window;
        Service().borderShown = *borderRequired;
        started = true;
        return Service().Enter("StartCapture");
    }

    HWND window = nullptr;
    const bool* borderRequired = nullptr;
    bool started = false;
};

struct SessionBorder : Inspectable {
    static constexpr wchar_t kId[] = L"{F2CDD966-22AE-5EA1-9596-3A289344C3BE}";
    virtual HRESULT GetIsBorderRequired() { NotCovered(); }
    virtual HRESULT PutIsBorderRequired(bool value) {
        required = value;
        return Service().Enter("PutIsBorderRequired");
    }

    bool required = true;
};

std::vector<uint32_t> ReadFramePixels(HWND window, SIZE size) {
    const RECT frame = Service().FrameBounds(window);
    RECT whole;
    GetWindowRect(window, &whole);
    const BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB}};
    uint32_t* bits = nullptr;
    const HDC from = GetDCEx(window, nullptr, DCX_WINDOW | DCX_CACHE);
    const HDC to = CreateCompatibleDC(from);
    const HBITMAP bitmap = CreateDIBSection(to, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    SelectObject(to, bitmap);
    BitBlt(to, 0, 0, size.cx, size.cy, from, frame.left - whole.left, frame.top - whole.top, SRCCOPY);
    std::vector<uint32_t> pixels(bits, bits + size.cx * size.cy);
    DeleteDC(to);
    DeleteObject(bitmap);
    ReleaseDC(window, from);
    for (uint32_t& pixel : pixels)
        pixel |= 0xFF000000;
    return pixels;
}

struct FramePool : Inspectable {
    static constexpr wchar_t kId[] = L"{24EB6D22-1975-422E-82E7-780DBD8DDF24}";
    virtual HRESULT Recreate() { NotCovered(); }
    virtual HRESULT TryGetNextFrame(Frame** result) {
        *result = nullptr;
        ++Service().polls;
        const HRESULT entered = Service().Enter("TryGetNextFrame");
        return FAILED(entered) || !session || !session->started || emptyPolls-- > 0 ? entered : MakeFrame(result);
    }
    virtual HRESULT AddFrameArrived() { NotCovered(); }
    virtual HRESULT RemoveFrameArrived() { NotCovered(); }
    virtual HRESULT CreateCaptureSession(Item* item, Session** result) {
        if (const HRESULT entered = Service().Enter("CreateCaptureSession"); FAILED(entered))
            return entered;
        static constexpr bool kAlwaysRequired = true;
        if (Service().hasBorderProperty) {
            const auto made = Object<Session, Closable, SessionBorder>::Make();
            made->borderRequired = &made->required;
            session = made.Get();
        } else {
            session = Object<Session, Closable>::Make().Get();
            session->borderRequired = &kAlwaysRequired;
        }
        session->window = item->window;
        *result = ComPtr<Session>(session).Detach();
        return S_OK;
    }

    HRESULT MakeFrame(Frame** result) const {
        const std::vector<uint32_t> pixels = ReadFramePixels(session->window, size);
        const D3D11_TEXTURE2D_DESC desc = {UINT(size.cx),
                                           UINT(size.cy),
                                           1,
                                           1,
                                           DXGI_FORMAT_B8G8R8A8_UNORM,
                                           {1},
                                           D3D11_USAGE_DEFAULT,
                                           D3D11_BIND_SHADER_RESOURCE};
        const D3D11_SUBRESOURCE_DATA content = {pixels.data(), desc.Width * 4};
        ComPtr<ID3D11Texture2D> texture;
        if (const HRESULT made = device->CreateTexture2D(&desc, &content, &texture); FAILED(made))
            return made;
        auto frame = Object<Frame, Closable>::Make();
        frame->surface = Surface::Make();
        frame->surface->native = texture.Get();
        frame->contentSize = {size.cx, size.cy - Service().missingRows};
        *result = frame.Detach();
        return S_OK;
    }

    ComPtr<ID3D11Device> device;
    SIZE size = {};
    ComPtr<Session> session;
    int emptyPolls = Service().emptyPolls;
};

struct FramePoolStatics : Inspectable {
    static constexpr wchar_t kId[] = L"{589B103F-6BBC-5DF5-A991-02E28B3B66D5}";
    virtual HRESULT CreateFreeThreaded(DeviceInterface* device, int32_t format, int32_t bufferCount, SIZE size,
                                       FramePool** result) {
        if (const HRESULT entered = Service().Enter("CreateFreeThreaded"); FAILED(entered))
            return entered;
        ComPtr<ID3D11Device> native;
        if (format != DXGI_FORMAT_B8G8R8A8_UNORM || bufferCount < 1 || size.cx < 1 || size.cy < 1 ||
            FAILED(static_cast<Device*>(device)->native.As(&native)))
            return E_INVALIDARG;
        auto pool = Object<FramePool, Closable>::Make();
        pool->device = native;
        pool->size = size;
        *result = pool.Detach();
        return S_OK;
    }
};

}  // namespace

HRESULT WINAPI WrapDxgiDevice(IDXGIDevice* device, IUnknown** wrapped) {
    if (const HRESULT entered = Service().Enter("CreateDirect3D11DeviceFromDXGIDevice"); FAILED(entered))
        return entered;
    const auto wrapper = Device::Make();
    wrapper->native = device;
    return wrapper->QueryInterface(IID_PPV_ARGS(wrapped));
}

HRESULT GetCaptureFactory(std::wstring_view className, REFIID id, void** factory) {
    const bool isItem = className == L"Windows.Graphics.Capture.GraphicsCaptureItem";
    if (!isItem && className != L"Windows.Graphics.Capture.Direct3D11CaptureFramePool")
        return REGDB_E_CLASSNOTREG;
    if (const HRESULT entered = Service().Enter("RoGetActivationFactory"); FAILED(entered))
        return entered;
    return isItem ? Object<ItemInterop>::Make()->QueryInterface(id, factory)
                  : Object<FramePoolStatics>::Make()->QueryInterface(id, factory);
}

}  // namespace standins

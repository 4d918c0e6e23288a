#include <dxgi1_2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "core/system/Adapters.h"
#include "core/system/GraphicsLibraries.h"
#include "core/system/SystemInfo.h"
#include "standins/platform/hooks/ExportHook.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Registry.h"

namespace tev::gfx {
namespace {

using CopyEngine::GpuVendor;

// The queries need only a few calls of each object; it lives as long as its test.
template <class Interface>
struct Fake : Interface {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT SetPrivateData(REFGUID, UINT, const void*) override { return E_NOTIMPL; }
    HRESULT SetPrivateDataInterface(REFGUID, const IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetPrivateData(REFGUID, UINT*, void*) override { return E_NOTIMPL; }
    HRESULT GetParent(REFIID, void**) override { return E_NOTIMPL; }
};

struct FakeAdapter final : Fake<IDXGIAdapter1> {
    FakeAdapter(UINT vendorId, DWORD luid) : desc{.VendorId = vendorId, .AdapterLuid = {luid}} {}
    HRESULT EnumOutputs(UINT, IDXGIOutput**) override { return DXGI_ERROR_NOT_FOUND; }
    HRESULT CheckInterfaceSupport(REFGUID, LARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT GetDesc(DXGI_ADAPTER_DESC* out) override { return std::memcpy(out, &desc, sizeof(*out)), S_OK; }
    HRESULT GetDesc1(DXGI_ADAPTER_DESC1* out) override { return *out = desc, S_OK; }

    DXGI_ADAPTER_DESC1 desc;
};

struct FakeFactory final : Fake<IDXGIFactory1> {
    HRESULT EnumAdapters(UINT, IDXGIAdapter**) override { return E_NOTIMPL; }
    HRESULT MakeWindowAssociation(HWND, UINT) override { return E_NOTIMPL; }
    HRESULT GetWindowAssociation(HWND*) override { return E_NOTIMPL; }
    HRESULT CreateSwapChain(IUnknown*, DXGI_SWAP_CHAIN_DESC*, IDXGISwapChain**) override { return E_NOTIMPL; }
    HRESULT CreateSoftwareAdapter(HMODULE, IDXGIAdapter**) override { return E_NOTIMPL; }
    BOOL IsCurrent() override { return TRUE; }
    HRESULT EnumAdapters1(UINT index, IDXGIAdapter1** adapter) override {
        *adapter = index < adapters.size() ? &adapters[index] : nullptr;
        return *adapter ? S_OK : DXGI_ERROR_NOT_FOUND;
    }

    std::deque<FakeAdapter> adapters;
};

// The index of the adapter behind each display, from left to right; the second display is the primary one.
std::vector<DWORD> g_displays;

LONG BufferSizes(UINT32, UINT32* paths, UINT32* modes) {
    *paths = *modes = static_cast<UINT32>(g_displays.size());
    return ERROR_SUCCESS;
}

LONG Query(UINT32, UINT32*, DISPLAYCONFIG_PATH_INFO* paths, UINT32*, DISPLAYCONFIG_MODE_INFO* modes, void*) {
    static bool askAgain;
    if ((askAgain = !askAgain))
        return ERROR_INSUFFICIENT_BUFFER;
    for (int i = 0; i < static_cast<int>(g_displays.size()); ++i) {
        paths[i].sourceInfo.adapterId = modes[i].adapterId = {g_displays[i]};
        modes[i].infoType = DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE;
        modes[i].sourceMode.position = {(i - 1) * 1920, 0};
    }
    return ERROR_SUCCESS;
}

TEST(Adapters, OnlyThoseThatDriveDisplaysCount) {
    const standins::ExportHook sizes(L"user32.dll", "GetDisplayConfigBufferSizes", &BufferSizes);
    const standins::ExportHook query(L"user32.dll", "QueryDisplayConfig", &Query);
    FakeFactory factory;
    for (const UINT vendorId : {0x8086, 0x10DE, 0x8086, 0x1002})
        factory.adapters.emplace_back(vendorId, static_cast<DWORD>(factory.adapters.size()));
    const struct {
        std::vector<DWORD> displays;
        bool several;
        size_t preferred;
        size_t byDefault;
    } cases[] = {
        {{2, 2}, false, 2, 2}, {{1, 0}, true, 1, 0}, {{0, 2}, true, 0, 2},
        {{0, 3}, true, 3, 3},  {{3}, false, 3, 0},   {{}, false, 0, 0},
    };
    for (const auto& [displays, several, preferred, byDefault] : cases) {
        SCOPED_TRACE(testing::PrintToString(displays));
        g_displays = displays;
        VendorMap driving;
        EXPECT_EQ(CheckMultiGpuBeingUsed(&factory, driving), several);
        EXPECT_EQ(GetAdapterWithPreference(&factory).Get(), &factory.adapters[preferred]);
        EXPECT_EQ(GetDefaultAdapter(&factory).Get(), &factory.adapters[byDefault]);
    }
}

TEST(GraphicsLibraries, LoadWithoutTheDebugLayer) {
    test::LogCapture log;
    EXPECT_TRUE(CheckD3D9Libraries("caller"));
    EXPECT_TRUE(log.Has("DXGIDynamic::LoadDXGIDll :: LoadLibraryW (Dxgidebug.dll) Failed. Last Error  = 126"));
    ComPtr<IUnknown> debug;
    EXPECT_EQ(DynDXGIGetDebugInterface(IID_PPV_ARGS(&debug)), E_FAIL);

    ComPtr<IDXGIFactory1> factory;
    ComPtr<IDXGIAdapter1> only;
    ASSERT_HRESULT_SUCCEEDED(DynCreateDXGIFactory1(IID_PPV_ARGS(&factory)));
    ASSERT_HRESULT_SUCCEEDED(factory->EnumAdapters1(0, &only));
    const GpuVendor vendor = GetAdapterVendor(only.Get());
    EXPECT_EQ(GpuPresent(), vendor != GpuVendor::Unknown && vendor != GpuVendor::Warp);
    EXPECT_FALSE(CheckMultiGpuBeingUsedOwnFactory());
}

TEST(SystemInfo, TheVersionIsAskedForUntilItIsKnown) {
    static LONG status = -1;
    const standins::ExportHook version(
        L"ntdll.dll", "RtlGetVersion", +[](OSVERSIONINFOW* info) {
            *info = {sizeof(*info), 10, 0, 22000};
            return status++;
        });
    test::LogCapture log;
    EXPECT_FALSE(IsWindows11OrGreater());
    EXPECT_TRUE(log.Has("GetOsVersionInfo :: RtlGetVersion failed (NT error: -1)"));
    EXPECT_TRUE(IsWindows11OrGreater());
    EXPECT_FALSE(IsWindows11_24H2OrGreater());
    EXPECT_EQ(GetOsMajorVersion(), 10u);
    EXPECT_EQ(log.Count("Major Version : 10, Minor Version : 0, Build Number : 22000"), 1u);
}

TEST(SystemInfo, DescribesThisProcessAndMachine) {
    SetProcessDPIAware();
    EXPECT_STREQ(GetDpiModeText({}), "matching");
    EXPECT_STREQ(GetDpiModeText({.dpiScaled = 1}), "scaled");
    // A workstation, which the machine's own word overrules.
    test::Registry registry;
    registry.Set(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ambrel\\Ambrel Korvane", L"ServerVDI", 0);
    test::LogCapture log;
    EXPECT_TRUE(IsServerKRV());
    EXPECT_TRUE(log.Has("IsServerKRV: <<< true"));
}

TEST(SystemInfo, OnlyOrdinaryVisibleWindowsCanBeCaptured) {
    const auto capturable = [](DWORD style, DWORD extendedStyle, int width) {
        const UniqueHandleOf<HWND, DestroyWindow> window(CreateWindowExA(
            extendedStyle, "static", "", WS_POPUP | style, 0, 0, width, 9, nullptr, nullptr, nullptr, nullptr));
        return IsCapturableWindow(window.get());
    };
    EXPECT_TRUE(capturable(WS_VISIBLE, 0, 9));
    EXPECT_FALSE(capturable(WS_VISIBLE, 0, 0));
    EXPECT_FALSE(capturable(0, 0, 9));
    EXPECT_FALSE(capturable(WS_VISIBLE, WS_EX_LAYERED, 9));
    EXPECT_FALSE(capturable(WS_VISIBLE, WS_EX_TOOLWINDOW, 9));
    EXPECT_FALSE(IsCapturableWindow(nullptr));
}

}  // namespace
}  // namespace tev::gfx

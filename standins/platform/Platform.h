// What Wine lacks of Direct3D, DXGI and DirectComposition, supplied from outside the DLL.
//
// While a Platform lives, the graphics libraries of this process behave as Windows' do, for linked code and for loaded
// libraries alike. Make it before the first graphics object and let it outlive the last. One may exist at a time, and
// all its operations may be called from any thread.
//
// The GPU is as slow as it is allowed to be. Work on a Direct3D 12 queue runs only when something waits for it, and a
// fence stays behind until the CPU waits for it, a later present shows its work, or hundreds of steps have piled up.
// What Windows refuses or leaves to chance is recorded as misuse: see standins/README.md.
#pragma once

#include <windows.h>

#include <d3dcommon.h>
#include <dxgicommon.h>
#include <dxgiformat.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standins {

enum class Direct3D12 {
    StandIn,  // shares textures and fences with Direct3D 11
    Wine,     // the real one, left alone: level 11_0, no sharing, no faults and no counters
    Missing,  // D3D12CreateDevice fails
};

// By default, a current Windows with a current GPU.
struct PlatformOptions {
    bool fences = true;      // ID3D11Device5 and ID3D11DeviceContext4
    bool sharing = true;     // shared handles of textures, for Direct3D 9 and 12
    bool swapChains = true;  // DXGI's and Direct3D 9's additional ones, shown by GDI; DirectComposition
    Direct3D12 direct3D12 = Direct3D12::StandIn;
    D3D_FEATURE_LEVEL featureLevel = D3D_FEATURE_LEVEL_12_1;  // the highest, for Direct3D 11 and 12
    uint32_t shaderModel = 0x65;                              // the highest, as a D3D_SHADER_MODEL
    bool displayableTextures = true;
    bool warpAdapter = true;     // IDXGIFactory4::EnumWarpAdapter
    uint32_t vendorId = 0x10DE;  // of every adapter but that one

    // The DLL asks for these once, so they take effect only in a copy of it that is loaded afresh.
    std::optional<uint32_t> windowsBuild;
    std::vector<std::wstring> missingLibraries;  // as L"d3d9.dll": LoadLibrary fails
    std::vector<std::string> missingExports;     // as "Direct3DCreate9Ex": GetProcAddress fails
};

// Which of the calls that match a fault fail.
struct FaultRange {
    uint64_t skip = 0;  // so many succeed first
    uint64_t count = UINT64_MAX;
};
inline constexpr FaultRange kAlways{};
inline constexpr FaultRange kOnce{.count = 1};

// What was submitted to the Direct3D 12 queues of one type.
struct QueueCounters {
    uint64_t lists = 0;
    uint64_t copies = 0;
    uint64_t clears = 0;
    uint64_t barriers = 0;
};

struct Counters {
    QueueCounters direct, compute, copy;
    uint64_t presents = 0;
    uint64_t bytesCopiedToBackBuffers = 0;  // by Direct3D 11 and 12
    uint64_t failableCalls = 0;             // those that FailNthCall counts
    uint64_t faultsInjected = 0;
    const char* lastFailedCall = nullptr;
};

enum class Api { Direct3D9, Direct3D11, Direct3D12 };

struct SwapChainInfo {
    Api api = Api::Direct3D11;
    HWND window = nullptr;  // for composition: null until a commit has put it into a window
    bool composition = false;
    uint32_t width = 0;
    uint32_t height = 0;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    uint32_t flags = 0;
    DXGI_COLOR_SPACE_TYPE colorSpace = DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709;
    float scaleX = 1;  // of its visual, as last committed
    float scaleY = 1;
    uint64_t presents = 0;
    std::vector<RECT> dirtyRects;  // of the last present; none means the whole buffer
};

class Platform {
public:
    explicit Platform(PlatformOptions options = {});
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;
    ~Platform();

    // Faults. They strike only the program's own calls that return an HRESULT, never Wine's or the stand-ins'.
    // A call is named as "D3D11CreateDevice" or "ID3D11Device::CreateTexture2D", or by its method alone, as "Present1".
    // Failing a call with DXGI_ERROR_DEVICE_REMOVED removes the devices at that moment.
    void FailCall(std::string name, HRESULT result = E_FAIL, FaultRange range = kAlways);
    void FailNthCall(uint64_t n, HRESULT result = E_FAIL);  // of any name; 1 is the next
    void SetOutOfMemory(bool outOfMemory);                  // no texture, buffer or swap chain can be made
    void StallFences(bool stalled);                         // none completes; at the end, overdue events are set
    void RemoveDevices();                                   // those that exist, for good; later ones work
    void ClearFaults();

    // Completes all submitted work and its fences, as time would.
    void FinishGpuWork();

    // Observations.
    Counters GetCounters() const;
    uint64_t CallCount(std::string_view name) const;  // of the program's own calls, named as for FailCall
    void ResetCounters();
    std::vector<SwapChainInfo> SwapChains() const;  // the living ones, oldest first

    // What a window's swap chain last presented, in the swap chain's size and format, alpha included.
    std::vector<uint32_t> PresentedPixels(HWND window) const;

    // How many of each kind of graphics object, and of shared handle, the program has made and not yet let go.
    std::map<std::string, int> LiveObjects() const;

    // The misuse, and the calls that no stand-in covers, since the last time. Each also goes to stderr as it happens.
    std::vector<std::string> TakeMisuse();
};

// While one lives, this thread's calls go straight to Wine: for a test's own look at a texture that must not be
// counted, failed or checked.
class Unobserved {
public:
    Unobserved();
    Unobserved(const Unobserved&) = delete;
    Unobserved& operator=(const Unobserved&) = delete;
    ~Unobserved();

    // Also true inside the stand-ins, whose allocations a test that fails allocations must spare.
    static bool IsActive();
};

}  // namespace standins

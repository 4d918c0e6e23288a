// Which GPUs the Direct3D 9 renderer takes. The real adapter is made to answer as each of them would.
#include <d3d9.h>

#include <cstring>

#include "core/util/Handles.h"
#include "standins/platform/hooks/MethodHooks.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Registry.h"
#include "tests/support/Session.h"

namespace test {
namespace {

using namespace tev::gfx;

struct Gpu {
    const char* description = "NVIDIA GeForce";
    void (*cripple)(D3DCAPS9&) = [](D3DCAPS9&) {};
    bool convertsNv12 = true;
};

class PosingAdapter {
public:
    explicit PosingAdapter(const Gpu& gpu) {
        gpu_ = gpu;
        EXPECT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &direct3D_), S_OK);
        hooks_.Replace(direct3D_.Get(), &IDirect3D9Ex::GetAdapterIdentifier, &Identify, &realIdentify_);
        hooks_.Replace(direct3D_.Get(), &IDirect3D9Ex::GetDeviceCaps, &GetCaps, &realGetCaps_);
        hooks_.Replace(direct3D_.Get(), &IDirect3D9Ex::CheckDeviceFormatConversion, &Converts, &realConverts_);
    }

private:
    static HRESULT Identify(IDirect3D9Ex* self, UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) {
        const HRESULT result = realIdentify_(self, adapter, flags, identifier);
        std::strcpy(identifier->Description, gpu_->description);
        return result;
    }

    static HRESULT GetCaps(IDirect3D9Ex* self, UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
        const HRESULT result = realGetCaps_(self, adapter, type, caps);
        gpu_->cripple(*caps);
        return result;
    }

    static HRESULT Converts(IDirect3D9Ex* self, UINT adapter, D3DDEVTYPE type, D3DFORMAT from, D3DFORMAT to) {
        return gpu_->convertsNv12 ? realConverts_(self, adapter, type, from, to) : D3DERR_NOTAVAILABLE;
    }

    static inline std::optional<Gpu> gpu_;
    static inline decltype(&Identify) realIdentify_;
    static inline decltype(&GetCaps) realGetCaps_;
    static inline decltype(&Converts) realConverts_;
    ComPtr<IDirect3D9Ex> direct3D_;
    standins::MethodHooks hooks_;
};

TEST(D3D9Adapter, AnUnfitGpuLeavesTheSessionToGdi) {
    const struct {
        Gpu gpu;
        const char* refusal = nullptr;
        HwState hardware = HwState::Unset;
        uint32_t onlyVendorGpus = 0;
    } cases[] = {
        {.gpu = {"Intel(R) HD"}, .refusal = "Unsupported GPU (INTEL(R) HD)."},
        {.gpu = {"Intel(R) HD"}, .hardware = HwState::On},
        {.gpu = {"Plain Display"}, .refusal = "Unsupported GPU (PLAIN DISPLAY).", .onlyVendorGpus = 1},
        {.gpu = {"Plain Display"}, .onlyVendorGpus = 2},
        {.gpu = {"Amd Radeon"}, .onlyVendorGpus = 1},
        {.gpu = {.cripple = [](D3DCAPS9& caps) { caps.Caps3 = 0; }}},
        {.gpu = {.cripple = [](D3DCAPS9& caps) { caps.Caps2 &= ~D3DCAPS2_DYNAMICTEXTURES; }},
         .refusal = "D3DCAPS2_DYNAMICTEXTURES is not available. A requirement for D3DRenderer."},
        {.gpu = {.cripple = [](D3DCAPS9& caps) { caps.DevCaps &= ~D3DDEVCAPS_DRAWPRIMTLVERTEX; }},
         .refusal = "D3DDEVCAPS_DRAWPRIMTLVERTEX is not available."},
        {.gpu = {.cripple = [](D3DCAPS9& caps) { caps.MaxTextureBlendStages = 1; }},
         .refusal = "MaxTextureBlendStages < 2."},
        {.gpu = {.convertsNv12 = false},
         .refusal = "GPU (NVIDIA GEFORCE) does not have minimum sufficient required feature."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        Registry registry;
        registry.SetMachine(L"UseD3DWithOnlyVendorGPUs", row.onlyVendorGpus);
        const PosingAdapter adapter(row.gpu);
        const LogCapture log;
        const auto configure = [&](VistrelContext& context) { context.SetHwState(HwKind::Rendering, row.hardware); };
        EXPECT_NO_THROW(Session({.renderer = RendererType::D3D9, .profile = 3, .configure = configure},
                                row.refusal ? RendererType::Gdi : RendererType::D3D9));
        EXPECT_TRUE(!row.refusal || log.Has(row.refusal)) << log.Text();
    }
}

}  // namespace
}  // namespace test

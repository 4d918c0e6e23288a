/*
 * Decides whether the default Direct3D 9 adapter is good enough for the renderer. IsAdapterUsable
 * first reads the adapter's description, then checks device capabilities, the number of GPUs and
 * the vendor named in the description, and stops at the first of these stages that fails. The
 * capability stage itself runs through its whole list, so that one log shows everything the GPU
 * lacks.
 */
#include "gdi_d3d9/d3d9/D3D9Adapter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/log/Report.h"
#include "core/system/Adapters.h"
#include "gdi_d3d9/d3d9/D3D9Resources.h"

namespace tev::gfx {
namespace {

constexpr char kCheck[] = "tev::gfx::D3DRenderer::CheckDeviceCapabilities";
constexpr DWORD kCaps3DxvaHd = 0x400;
constexpr auto kFormatNv12 = static_cast<D3DFORMAT>(MAKEFOURCC('N', 'V', '1', '2'));

std::string UpperCaseDescription(const D3DADAPTER_IDENTIFIER9& adapter) {
    // The description is a fixed array, so the search for its end is bounded by the array's size.
    std::string text(adapter.Description, strnlen(adapter.Description, sizeof(adapter.Description)));
    // Only the ASCII letters change, so the result does not depend on the locale; the vendor
    // search below relies on upper case.
    std::ranges::transform(text, text.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
    return text;
}

// Passes the condition through and logs only when it is not met, so callers can combine the
// results.
bool Require(bool met, const char* lack) {
    return met || Refuse("%s :: %s. A requirement for D3DRenderer.", kCheck, lack);
}

// Logs everything that is missing, not only the first.
bool CheckDeviceCapabilities(IDirect3D9Ex& direct3D) {
    bool sufficient = true;
    if (D3DCAPS9 caps = {}; SUCCEEDED(direct3D.GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) {
        // This capability and the next one are only logged when absent; they affect speed and
        // colour conversion but do not rule the adapter out.
        if (!(caps.Caps3 & D3DCAPS3_COPY_TO_VIDMEM)) {
            LogInfo(
                "%s :: D3DCAPS3_COPY_TO_VIDMEM is not available, Performance may not be good with this GPU, required "
                "for accelerated UpdateTexture.",
                kCheck);
        }
        if (!(caps.Caps3 & kCaps3DxvaHd))
            LogInfo("%s :: D3DCAPS3_DXVAHD is not available. This is required for Full range color conversion", kCheck);
        // The &= operator evaluates its right side even when an earlier check has failed. With &&
        // the later shortages would go unlogged.
        sufficient &= Require(caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES, "D3DCAPS2_DYNAMICTEXTURES is not available");
        sufficient &=
            Require(caps.DevCaps & D3DDEVCAPS_DRAWPRIMTLVERTEX, "D3DDEVCAPS_DRAWPRIMTLVERTEX is not available");
        sufficient &= Require(caps.MaxTextureBlendStages >= 2, "MaxTextureBlendStages < 2");
    }
    // The device itself must convert NV12 video to the renderer's pixel format, so this is a
    // requirement and not a hint.
    sufficient &= Require(SUCCEEDED(direct3D.CheckDeviceFormatConversion(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL,
                                                                         kFormatNv12, kD3D9PixelFormat)),
                          "d3d device does not support NV12 to ARGB color conversion");
    return sufficient;
}

}  // namespace

bool IsAdapterUsable(const char* caller, IDirect3D9Ex& direct3D, const D3D9AdapterPolicy& policy) {
    D3DADAPTER_IDENTIFIER9 adapter = {};
    if (Failed(caller, direct3D.GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &adapter),
               "LPDIRECT3D9EX::GetAdapterIdentifier"))
        return false;
    const std::string description = UpperCaseDescription(adapter);
    if (!CheckDeviceCapabilities(direct3D))
        return Refuse("%s :: GPU (%s) does not have minimum sufficient required feature.", caller, description.c_str());
    if (!policy.allowMultipleGpus && CheckMultiGpuBeingUsedOwnFactory())
        return Refuse("%s :: Multiple GPU is not supported.", caller);

    const auto names = [&](const char* vendor) { return description.find(vendor) != std::string::npos; };
    const bool known = names("NVIDIA") || names("AMD") || names("ATI") || names("INTEL");
    // The two vendor rules are independent. An Intel GPU counts as known, yet is refused when
    // allowIntel is false; a GPU of no listed vendor passes when onlyKnownVendors is false.
    if ((policy.onlyKnownVendors && !known) || (!policy.allowIntel && names("INTEL")))
        return Refuse("%s :: Unsupported GPU (%s).", caller, description.c_str());
    return true;
}

}  // namespace tev::gfx

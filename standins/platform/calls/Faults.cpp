/*
 * Picks the result that a call is to fail with, from rules by name, a pretended lack of memory or
 * a removed device. Call::Fault asks ResultFor first and ResultOnRemovedDevice after it, and S_OK
 * lets the call go ahead.
 */
#include "standins/platform/calls/Faults.h"

#include <d3d9.h>

#include <utility>

namespace standins {
namespace {

bool TakesVideoMemory(const CallName& call) {
    // Matched whole, since as a prefix it would also take in CreateRenderTargetView.
    return call.method == "CreateRenderTarget" ||
           call.StartsWithOneOf({"CreateTexture", "CreateBuffer", "CreateVertexBuffer", "CreateOffscreenPlainSurface",
                                 "CreateCommittedResource", "CreateSwapChain", "CreateAdditionalSwapChain",
                                 "ResizeBuffers"});
}

}  // namespace

void Faults::Add(std::string name, HRESULT result, FaultRange range) {
    rules_.push_back({std::move(name), result, range});
}

void Faults::SetFencesStalled(bool stalled) {
    fencesStalled_ = stalled;
    // The excuse outlasts the stall, and Clear leaves it standing too.
    hazardsExcused_ |= stalled;
}

void Faults::Clear() {
    rules_.clear();
    outOfMemory_ = false;
    fencesStalled_ = false;
}

HRESULT Faults::ResultFor(const CallName& call) {
    HRESULT result = outOfMemory_ && TakesVideoMemory(call) ? E_OUTOFMEMORY : S_OK;
    // Every matching rule uses up its own range, and the last one to fire gives the result. With
    // skip 2 and count 1, the first two calls pass, the third fails, and the rule is then spent.
    for (auto& [name, ruleResult, range] : rules_) {
        if (range.count == 0 || !(name.empty() || CallName(name).Matches(call)))
            continue;
        if (range.skip > 0) {
            --range.skip;
        } else {
            --range.count;
            result = ruleResult;
        }
    }
    if (FAILED(result) && !TakesVideoMemory(call))
        ExcuseHazards();
    return result;
}

HRESULT ResultOnRemovedDevice(const CallName& call) {
    if (call.family.starts_with("IDirect3D"))
        return call.StartsWithOneOf({"Present", "CheckDeviceState"}) ? D3DERR_DEVICEREMOVED : S_OK;
    // Asked before the prefixes, or `Create` would fail a factory's CreateSwapChain as well.
    if (call.family == "IDXGIFactory")
        return S_OK;
    return call.StartsWithOneOf({"Create", "Open", "Present", "Resize", "Map", "Signal", "Wait", "Finish", "GetData",
                                 "GetDC", "Commit", "GetDeviceRemovedReason"})
               ? DXGI_ERROR_DEVICE_REMOVED
               : S_OK;
}

}  // namespace standins

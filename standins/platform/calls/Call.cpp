#include "standins/platform/calls/Call.h"

#include <d3d9.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "standins/platform/gpu/Fence.h"
#include "standins/platform/hooks/Modules.h"

namespace standins {
namespace {

constexpr size_t kMaxMisuseKept = 20;

thread_local int nesting = 0;
thread_local const char* outermostName = nullptr;
thread_local bool outermostByProgram = false;

// Loaded at start-up, before a test can make one of them go missing.
const std::array kWineGraphicsLibraries = {LoadLibraryW(L"d2d1.dll"), LoadLibraryW(L"d3d11.dll"),
                                           LoadLibraryW(L"d3d9.dll"), LoadLibraryW(L"dxgi.dll")};

bool IsInWine(const void* address) {
    return std::ranges::any_of(kWineGraphicsLibraries, [address](HMODULE module) {
        return address >= module && address < AtOffset<void>(module, HeaderOf(module).SizeOfImage);
    });
}

}  // namespace

Unobserved::Unobserved() {
    ++nesting;
}

Unobserved::~Unobserved() {
    --nesting;
}

bool Unobserved::IsActive() {
    return nesting > 0;
}

// lock_ is the first member and nested_ the last, so outermost_ reads the nesting before this call
// raises it, and the lock is let go only after the nesting has dropped again.
Call::Call(const char* name, const void* returnAddress)
    : name_(name), outermost_(nesting == 0), byProgram_(outermost_ && !IsInWine(returnAddress)) {
    if (outermost_) {
        outermostName = name;
        outermostByProgram = byProgram_;
    }
    if (byProgram_)
        ++TheState().callCounts[name];
}

Call::~Call() {
    if (outermost_) {
        outermostName = nullptr;
        outermostByProgram = false;
    }
}

// Unlike byProgram_, which is false for every nested call, this still holds deep inside a call of
// the program's, where handlers ask it.
bool Call::IsByProgram() {
    return outermostByProgram;
}

HRESULT Call::Fault(IUnknown* object) const {
    if (!byProgram_)
        return S_OK;
    State& state = TheState();
    const CallName name(name_);
    ++state.counters.failableCalls;
    const HRESULT result = state.faults.ResultFor(name);
    // A removed device matters only when no rule fails the call, and its failure is not counted as
    // injected.
    if (SUCCEEDED(result))
        return state.objects.IsOnRemovedDevice(object) ? ResultOnRemovedDevice(name) : S_OK;

    ++state.counters.faultsInjected;
    state.counters.lastFailedCall = name_;
    if (result == DXGI_ERROR_DEVICE_REMOVED || result == D3DERR_DEVICEREMOVED)
        RemoveAllDevices();
    return result;
}

bool Call::EndsAState() const {
    return CallName(name_).StartsWithOneOf({"Unlock", "ReleaseDC", "EndScene", "EndStateBlock"});
}

void Call::NoteOutput(IUnknown* output) const {
    const std::string_view method = CallName(name_).method;
    // The word may stand anywhere in the name, so that Direct3DCreate9 is caught as well as
    // CreateTexture2D.
    const auto has = [method](std::string_view word) { return method.find(word) != std::string_view::npos; };
    if (byProgram_ && (has("Create") || has("Open") || has("FinishCommandList") || has("EndStateBlock")))
        TheState().objects.Watch(output, name_);
}

HRESULT Misuse(std::string_view what, HRESULT result) {
    std::vector<std::string>& misuse = TheState().misuse;
    // Past 20 entries nothing more is kept or printed, but the caller still gets `result`.
    if (misuse.size() < kMaxMisuseKept) {
        misuse.push_back(std::string(outermostName ? outermostName : "GPU") + ": " + std::string(what));
        std::fprintf(stderr, "[ MISUSE   ] %s\n", misuse.back().c_str());
        std::fflush(stderr);
    }
    return result;
}

HRESULT Hazard(std::string_view what, HRESULT result) {
    return TheState().faults.AreHazardsExcused() ? result : Misuse(what, result);
}

HRESULT Uncovered(std::string_view what) {
    return Misuse("no stand-in covers " + std::string(what), E_NOTIMPL);
}

void RemoveAllDevices() {
    TheState().objects.MarkAllRemoved();
    TheState().faults.ExcuseHazards();
    Fence::ForEach([](Fence& fence) { fence.LoseDevice(); });
}

}  // namespace standins

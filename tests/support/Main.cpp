#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "standins/platform/Platform.h"
#include "standins/platform/hooks/Modules.h"

namespace {

void* (*createAdapters)(DWORD flags);
ULONG (*retainAdapters)(void* adapters);

void* CreateAdaptersOnce(DWORD flags) {
    static std::mutex mutex;
    static std::map<DWORD, void*> made;

    const standins::Unobserved unobserved;
    const std::lock_guard lock(mutex);
    void*& adapters = made[flags];
    if (!adapters)
        adapters = createAdapters(flags);
    if (adapters)
        retainAdapters(adapters);
    return adapters;
}

// Wine probes the driver anew, for a quarter of a second, for each DXGI factory and each Direct3D 9 object, and a
// session makes half a dozen. The answer never changes, so they all share the first.
void ProbeAdaptersOnce() {
    const HMODULE driver = LoadLibraryW(L"wined3d.dll");
    if (!driver)
        return;
    const auto find = [driver](const char* name) { return reinterpret_cast<void*>(GetProcAddress(driver, name)); };
    createAdapters = reinterpret_cast<decltype(createAdapters)>(find("wined3d_create"));
    retainAdapters = reinterpret_cast<decltype(retainAdapters)>(find("wined3d_incref"));
    for (const wchar_t* user : {L"dxgi.dll", L"d3d9.dll"})
        standins::RedirectImports(LoadLibraryW(user), find("wined3d_create"),
                                  reinterpret_cast<void*>(CreateAdaptersOnce));
}

// Or Wine gives each thread that makes a window a second one, for an input method.
void DisableInputMethods() {
    constexpr DWORD kAllThreads = ~0u;
    reinterpret_cast<BOOL (*)(DWORD)>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"imm32.dll"), "ImmDisableIME")))(kAllThreads);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    ProbeAdaptersOnce();
    DisableInputMethods();
    return RUN_ALL_TESTS();
}

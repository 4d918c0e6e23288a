/*
 * Holds the one current State and reaches Wine's lock by name; BeginState must run before TheState
 * is used.
 */
#include "standins/platform/calls/State.h"

#include <utility>

namespace standins {
namespace {

State* current = nullptr;

auto FindInWineD3D(const char* name) {
    return reinterpret_cast<void (*)()>(GetProcAddress(LoadLibraryW(L"wined3d.dll"), name));
}

}  // namespace

State& TheState() {
    return *current;
}

void BeginState(PlatformOptions options) {
    // The new State is in place before the old one is destroyed, so anything that its destruction
    // calls finds a live TheState().
    delete std::exchange(current, new State{.options = std::move(options)});
}

GraphicsLock::GraphicsLock() {
    static const auto lock = FindInWineD3D("wined3d_mutex_lock");
    lock();
}

GraphicsLock::~GraphicsLock() {
    static const auto unlock = FindInWineD3D("wined3d_mutex_unlock");
    unlock();
}

}  // namespace standins

// Every type of renderer, each with what it needs in order to start.
#pragma once

#include "tests/support/Registry.h"
#include "tests/support/TestPlatform.h"
#include "tests/support/scenarios/Scenarios.h"

namespace test {

// What the `environment` of each configuration below makes.
struct RendererEnvironment {
    // `platform` is declared before `registry`, so it is built from the options first and is
    // destroyed last.
    explicit RendererEnvironment(bool copyEngine, const standins::PlatformOptions& options = {}) : platform(options) {
        using enum CopyEngine::CopyEngineBehaviour;
        if (copyEngine)
            registry.SupportAllQueues();
        // The value is written in both cases, so no configuration depends on what an absent value
        // would mean. With a copy engine it is Default and all queues are supported; without one
        // it is None and no queue support is added.
        registry.SetUser(L"CopyEngineBehaviour", static_cast<uint32_t>(copyEngine ? Default : None));
    }

    // Each call runs the factory and so makes a new environment; keep the returned pointer to go
    // on using the same one. The cast is unchecked: it holds for configurations whose factory
    // makes a RendererEnvironment, as the one set by Make does.
    static std::shared_ptr<RendererEnvironment> Of(const Configuration& configuration) {
        return std::static_pointer_cast<RendererEnvironment>(configuration.environment());
    }

    TestPlatform platform;
    Registry registry;
};

namespace renderers {

// The environment is stored as a factory, not as an object, so building the constants below
// creates no platform or registry. The lambda holds only a bool by value, which lets a
// Configuration be copied and outlive this call.
inline Configuration Make(std::string name, SessionOptions options, StreamProfile profile, bool copyEngine = false) {
    return {.name = std::move(name),
            .options = std::move(options),
            .profile = std::move(profile),
            .environment = [copyEngine] { return std::make_shared<RendererEnvironment>(copyEngine); }};
}

// Both devices run under the GdiHybrid renderer type; what differs is the call that `configure`
// makes on the context. `device` is captured by value because the lambda runs after this function
// has returned.
inline Configuration GdiThrough(std::string name, tev::gfx::PresentDeviceKind device) {
    const auto configure = [device](tev::gfx::VistrelContext& context) { context.SetPresentDevice(device); };
    return Make(std::move(name), {.renderer = RendererType::GdiHybrid, .configure = configure}, StreamProfile::Gdi());
}

inline const Configuration kGdi = Make("Gdi", {}, StreamProfile::Gdi());
inline const Configuration kGdiOnD3D9 = GdiThrough("GdiOnD3D9", tev::gfx::PresentDeviceKind::D3D9);
inline const Configuration kGdiOnD3D11 = GdiThrough("GdiOnD3D11", tev::gfx::PresentDeviceKind::D3D11Hybrid);
inline const Configuration kD3D9 = Make("D3D9", {.renderer = RendererType::D3D9, .profile = 3}, StreamProfile::D3D9());
inline const Configuration kD3D9Hybrid =
    Make("D3D9Hybrid", {.renderer = RendererType::D3D9Hybrid, .profile = 3}, StreamProfile::D3D9());
inline const Configuration kD3D11 =
    Make("D3D11", {.renderer = RendererType::D3D11, .profile = 4}, StreamProfile::D3D11());
// Differs from kD3D11 only in its profile, 2 instead of 4.
inline const Configuration kD3D11Bypass =
    Make("D3D11Bypass", {.renderer = RendererType::D3D11, .profile = 2}, StreamProfile::D3D11());
// The session options equal those of kD3D11; only the environment differs, with its queues and
// copy engine.
inline const Configuration kD3D11Queues =
    Make("D3D11Queues", {.renderer = RendererType::D3D11, .profile = 4}, StreamProfile::D3D11(), true);
inline const Configuration kD3D11Hybrid =
    Make("D3D11Hybrid", {.renderer = RendererType::D3D11Hybrid, .profile = 4}, StreamProfile::D3D11(), true);

// The list copies the constants as it is initialised, so it has to stay below them. A new
// configuration must be added here by hand to reach WithVariants.
inline const std::vector<Configuration> kAll = {kGdi,   kGdiOnD3D9,   kGdiOnD3D11,  kD3D9,       kD3D9Hybrid,
                                                kD3D11, kD3D11Bypass, kD3D11Queues, kD3D11Hybrid};

}  // namespace renderers
}  // namespace test

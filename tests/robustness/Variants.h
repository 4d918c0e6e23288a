// The renderer types, and the settings under which their commands take another road.
#pragma once

#include "tests/robustness/Renderers.h"

namespace test::renderers {

// `base` is taken by value, so the shared constants stay as they are. What `change` leaves alone
// is carried over, including the environment: Batching(kD3D11Queues) keeps its queues.
inline Configuration Variant(Configuration base, const char* suffix,
                             const std::function<void(SessionOptions&)>& change) {
    base.name += suffix;
    change(base.options);
    return base;
}

inline Configuration TrackingText(const Configuration& base) {
    return Variant(base, "TrackingText", [](SessionOptions& options) {
        options.profile = 3;
        options.textTracking = true;
    });
}

inline Configuration Bypassing(const Configuration& base) {
    // The suffix is part of a name that ThreadsTest.cpp compares against, "D3D9HybridBypass".
    // Change both together.
    return Variant(base, "Bypass", [](SessionOptions& options) { options.profile = 2; });
}

inline Configuration Batching(const Configuration& base) {
    return Variant(base, "Batching", [](SessionOptions& options) {
        // This replaces any `configure` the base had. Applied to kGdiOnD3D9, for example, it would
        // drop the choice of present device.
        options.configure = [](tev::gfx::VistrelContext& context) {
            context.GetD3DCommandSettings()->enableOptimizedBltCopy = true;
        };
    });
}

// The renderer type stays that of the base, so DrawingByGdi(kD3D9) still asks for D3D9, but with
// profile 1.
inline Configuration DrawingByGdi(const Configuration& base) {
    return Variant(base, "DrawingByGdi", [](SessionOptions& options) {
        options.profile = 1;
        options.configure = [](tev::gfx::VistrelContext& context) { context.SetHwRendering(true); };
    });
}

inline Configuration Visualized(const Configuration& base) {
    // The list is assigned, not extended, so companions already in the base are lost.
    return Variant(base, "Visualized",
                   [](SessionOptions& options) { options.companions = {sample::kVisualizationPlugIn}; });
}

inline std::vector<Configuration> WithVariants() {
    // Works on a copy, so kAll keeps its nine entries while the result has eighteen.
    std::vector<Configuration> all = kAll;
    all.insert(all.end(),
               {TrackingText(kGdi), TrackingText(kD3D9), DrawingByGdi(kD3D9), Bypassing(kD3D9Hybrid), Batching(kD3D11),
                Batching(kD3D11Queues), Visualized(kGdi), Visualized(kD3D9Hybrid), Visualized(kD3D11Hybrid)});
    return all;
}

}  // namespace test::renderers

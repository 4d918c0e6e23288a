// The renderers that draw or present with Direct3D 9, on the platform stand-ins.
#pragma once

#include "tests/support/TestPlatform.h"
#include "tests/support/scenarios/Scenarios.h"

namespace test {

inline Configuration OnStandIns(std::string name, SessionOptions options) {
    return {.name = std::move(name), .options = std::move(options), .environment = [] {
                return std::make_shared<TestPlatform>();
            }};
}

inline SessionOptions GdiPresentingThrough(tev::gfx::PresentDeviceKind device) {
    return {.renderer = RendererType::GdiHybrid, .configure = [=](auto& context) { context.SetPresentDevice(device); }};
}

}  // namespace test

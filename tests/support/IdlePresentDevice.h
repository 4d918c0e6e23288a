/*
 * Stands in for a present device in tests of the code around it: its overrides draw nothing and
 * return fixed answers. It also makes three fields of the base class public, so that a test can
 * reach its dirty rectangles, geometry and bypass state directly.
 */
#pragma once

#include "present/devices/PresentDevice.h"

namespace test {

// The common present device with nothing behind it: every step succeeds and shows nothing.
struct IdlePresentDevice : tev::gfx::PresentDevice {
    struct WindowTarget : tev::gfx::WindowRenderTarget {
        // Stores the window and reports whether there was one, so a null window is the one way for
        // this target to fail.
        bool Init(const std::shared_ptr<tev::gfx::IWindow>& window) override { return (window_ = window) != nullptr; }
        bool Resize(const tev::gfx::PresentGeometry&) override { return true; }
        void Terminate() override {}
        RenderResult Present(std::span<const RECT>, const tev::gfx::PresentGeometry&) override {
            return RenderResult::Done;
        }
    };

    bool AddVisualizationRect(const tev::gfx::VisualizationRect*) override { return true; }
    bool UpdateLvbFromHDC() override { return true; }
    bool BeginOverlay() override { return true; }
    bool EndOverlay() override { return true; }
    bool DrawInstrumentation() override { return true; }
    bool DrawVisualization() override { return true; }
    bool DrawDimEffect() override { return true; }
    void ClearVisualizationRects() override {}
    // The exception to the success elsewhere: callers get no seamless target and must cope with
    // null.
    std::unique_ptr<tev::gfx::SeamlessRenderTarget> CreateSeamlessRenderTarget(const VornWindowInfo&,
                                                                               tev::gfx::GfxSurface*) override {
        return nullptr;
    }
    void LogSeamlessRenderTargetFailure(const VornWindowInfo&) const override {}
    std::unique_ptr<tev::gfx::WindowRenderTarget> CreateWindowRenderTarget(
        const std::shared_ptr<tev::gfx::IWindow>&) override {
        // The window argument is not passed on; the target has none until Init() is called.
        return std::make_unique<WindowTarget>();
    }

    using PresentDevice::dirtyRects_;
    using PresentDevice::geometry_;
    using PresentDevice::lvbBypass_;
};

}  // namespace test

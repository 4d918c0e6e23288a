#pragma once

#include <windows.h>

#include <d3d11.h>
#include <dcomp.h>
#include <dxgi1_2.h>

#include "core/util/Handles.h"

namespace tev::gfx {

// Shows a composition swap chain in a window through DirectComposition. No change shows before Commit. Failures are
// reported under `function`.
class WindowComposition {
public:
    bool Create(const char* function, ID3D11Device& device, HWND window, IDXGISwapChain1* content);
    // Stretches the content, about its top left, from its own size to another. S_FALSE when that is how it stands.
    HRESULT Scale(const char* function, SIZE content, SIZE shown);
    HRESULT Commit(const char* function);

private:
    bool CreateScaleTransform(const char* function);

    ComPtr<IDCompositionDevice> device_;
    ComPtr<IDCompositionTarget> target_;
    ComPtr<IDCompositionVisual> visual_;
    ComPtr<IDCompositionScaleTransform> transform_;
    float scaleX_ = 1;
    float scaleY_ = 1;
};

}  // namespace tev::gfx

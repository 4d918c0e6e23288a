#pragma once

#include <windows.h>

#include <d2d1.h>
#include <d3d11.h>
#include <d3d9.h>
#include <dwrite.h>

#include <span>
#include <string>

#include "core/util/Handles.h"

namespace tev::gfx {

// Draws the instrumentation panel and the dim layer with Direct2D. The render targets belong to the callers.
class TextRenderer {
public:
    // One texture, as Direct2D, Direct3D 11 and Direct3D 9 see it. All null on failure.
    struct SharedTarget {
        ComPtr<ID2D1RenderTarget> target;
        ComPtr<ID3D11Texture2D> texture11;
        ComPtr<IDirect3DTexture9> texture9;
    };

    // Null on failure.
    ComPtr<ID2D1RenderTarget> CreateD2DRenderTarget(ID3D11Texture2D* texture);
    // On a Direct3D 11 device of its own.
    SharedTarget CreateDeviceAndD2DRenderTarget(IDirect3DDevice9& device9, uint32_t width, uint32_t height);

    // Darkens the panel and writes the lines on it. Touches nothing outside it.
    bool DrawInstrumentation(ID2D1RenderTarget* target, std::span<const std::string> lines, const RECT& panel);
    bool DrawTransperancy(ID2D1RenderTarget* target, std::span<const RECT> rects, float opacity);

    // A brush belongs to the render target that made it: a caller that lets its target go calls this.
    void ReleaseBrushes();
    void Release() { *this = {}; }

private:
    bool CreateDevice();
    SharedTarget CreateSharedD2DRenderTarget(IDirect3DDevice9& device9, uint32_t width, uint32_t height);
    bool CreateTextFormat();
    // Those of another target are let go first.
    void KeepBrushesOf(ID2D1RenderTarget* target);

    ComPtr<ID2D1Factory> factory_;
    ComPtr<IDWriteFactory> writeFactory_;
    ComPtr<IDWriteTextFormat> textFormat_;
    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> context_;
    ComPtr<ID2D1SolidColorBrush> textBrush_;
    ComPtr<ID2D1SolidColorBrush> panelBrush_;  // its opacity is set for each fill
    // The one that made the brushes, held so that no other target can come to have its address.
    ComPtr<ID2D1RenderTarget> brushTarget_;
};

}  // namespace tev::gfx

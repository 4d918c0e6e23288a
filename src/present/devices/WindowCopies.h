// LVB bypass without a frame buffer: carries the picture between a texture of the LVB's size and the buffers of the
// windows' Direct3D 11 swap chains. Rectangles are in LVB coordinates, and are cut to what both ends hold.
#pragma once

#include <d3d11.h>

#include <memory>
#include <span>

#include "present/targets/WindowRenderTarget.h"

namespace tev::gfx {

using WindowTargets = std::span<const std::unique_ptr<WindowRenderTarget>>;

bool CopyTextureToWindows(ID3D11DeviceContext& context, ID3D11Texture2D& texture, WindowTargets targets,
                          const RECT& rect);

// A present swaps the buffers: the front buffer has the picture, but for what was drawn into the back buffer since.
void CopyWindowsToTexture(ID3D11DeviceContext& context, ID3D11Texture2D& texture, WindowTargets targets,
                          const RECT& rect, std::span<const RECT> drawnSincePresent);

}  // namespace tev::gfx

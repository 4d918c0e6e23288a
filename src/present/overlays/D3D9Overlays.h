// The overlays that Direct3D 9's fixed-function pipeline draws, onto any render-target surface of the device.
#pragma once

#include <d3d9.h>

#include <span>

#include "vistrel/Visualization.h"

namespace tev::gfx {

// Each rectangle to its own place. The first `outlineAreas` of them are where the last frame's outlines were.
bool CopySurfaceRects(const char* caller, IDirect3DDevice9& device, IDirect3DSurface9* target,
                      IDirect3DSurface9* source, std::span<const RECT> rects, size_t outlineAreas);

bool DrawOutlines(IDirect3DDevice9& device, IDirect3DSurface9* target, std::span<const VisualizationRect> outlines);

// Lays black of that alpha over each rectangle.
bool DrawTransperancy(IDirect3DDevice9& device, IDirect3DSurface9* target, std::span<const RECT> rects, uint8_t alpha);

}  // namespace tev::gfx

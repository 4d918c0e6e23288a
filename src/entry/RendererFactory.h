#pragma once

#include "core/config/GfxRenderContext.h"
#include "renderer/Renderer.h"

namespace tev::gfx {

// The best renderer that the context allows and that initialises, or null.
unique_gfx<Renderer> CreateRenderer(GfxRenderContext& context);

// Falls back from Direct3D 11 to Direct3D 9 to GDI, and last to GDI with the context's hybrid setting switched off.
unique_gfx<Renderer> CreateRendererOfType(RendererType type, GfxRenderContext& context);

}  // namespace tev::gfx

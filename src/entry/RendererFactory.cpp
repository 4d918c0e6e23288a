#include "core/log/Trace.h"
#include "core/system/SystemInfo.h"
#include "d3d11/D3D11Renderer.h"
#include "gdi_d3d9/d3d9/D3DRenderer.h"
#include "gdi_d3d9/gdi/GDIRenderer.h"
#include "renderer/Renderer.h"

namespace tev::gfx {
namespace {

RendererType ChooseRendererType(const GfxRenderContext& context) {
    const bool hardware = context.IsHwRenderingEnabled();
    const bool d3d11Profile = context.GetQwProfile() == 2 || context.GetQwProfile() == 4;
    if (context.GetColorMode() == Colorspace10Bit ||
        ((hardware || context.IsUseWarp()) && context.IsUseD3D11() && d3d11Profile))
        return RendererType::D3D11;
    return hardware ? RendererType::D3D9 : RendererType::Gdi;
}

// A type whose libraries are missing gives a GDI renderer in its place.
unique_gfx<Renderer> MakeRenderer(RendererType type) {
    if (type == RendererType::D3D11 && D3D11Renderer::IsD3DX11Present())
        return make_unique_gfx<D3D11Renderer>();
    if (type == RendererType::D3D9 && D3DRenderer::IsD3DX9Present())
        return make_unique_gfx<D3DRenderer>();
    return make_unique_gfx<GDIRenderer>();
}

// Null when it does not initialise; by then it is destroyed, so at most one renderer exists at a time.
unique_gfx<Renderer> TryRenderer(RendererType type, GfxRenderContext& context) {
    unique_gfx<Renderer> renderer = MakeRenderer(type);
    if (renderer && renderer->Initialize(&context))
        return renderer;
    TRACE_INFO("renderer did not initialise", GetRendererTypeName(type));
    return nullptr;
}

}  // namespace

// The one part of Renderer that knows the renderers derived from it.
unique_gfx<Renderer> Renderer::CreateRenderer(GfxRenderContext& context) {
    const RendererType type = ChooseRendererType(context);
    TRACE_INFO(context.GetQwProfile(), context.GetColorMode(), context.IsHwRenderingEnabled(), context.IsUseD3D11(),
               context.IsUseWarp(), GetRendererTypeName(type));
    return CreateRendererOfType(type, context);
}

unique_gfx<Renderer> Renderer::CreateRendererOfType(RendererType type, GfxRenderContext& context) {
    if (unique_gfx<Renderer> renderer = TryRenderer(type, context))
        return renderer;
    if (type != RendererType::Gdi)
        return CreateRendererOfType(type == RendererType::D3D11 ? RendererType::D3D9 : RendererType::Gdi, context);
    if (!context.IsD3DHybrid()) {
        TRACE_ERROR("no renderer initialises");
        return nullptr;
    }
    context.SetUseD3DHybrid(false);
    return TryRenderer(RendererType::Gdi, context);
}

}  // namespace tev::gfx

/*
 * Copies frame rectangles and draws outlines and a dim layer onto a Direct3D 9 surface.
 * DrawOutlines and DrawTransperancy build screen-space vertices on the CPU, set the blend state
 * they need and pass the list to Draw, which changes the render target and runs one scene for the
 * whole list. CopySurfaceRects needs no scene, since it copies between surfaces directly. The
 * blend state belongs to the device and outlives each call, so both drawing functions set it
 * themselves.
 */
#include "present/overlays/D3D9Overlays.h"

#include <algorithm>
#include <vector>

#include "core/log/Report.h"
#include "present/overlays/ChangeRenderTarget.h"

namespace tev::gfx {
namespace {

struct Vertex {
    // XYZRHW positions are already target pixels, so no matrix or lighting applies. The format
    // fixes the memory layout: x, y, z, rhw, then the colour, so the fields below must keep this
    // order.
    static constexpr DWORD kFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

    Vertex(POINT point, float shift, D3DCOLOR diffuse)
        : x(static_cast<float>(point.x) + shift), y(static_cast<float>(point.y) + shift), color(diffuse) {}

    float x;
    float y;
    float z = 0;
    float rhw = 1;
    D3DCOLOR color;
};

struct Corners {
    explicit Corners(const RECT& rect)
        : topLeft{rect.left, rect.top},
          topRight{rect.right, rect.top},
          bottomLeft{rect.left, rect.bottom},
          bottomRight{rect.right, rect.bottom} {}

    POINT topLeft, topRight, bottomLeft, bottomRight;
};

bool Draw(const char* name, IDirect3DDevice9& device, IDirect3DSurface9* target, D3DPRIMITIVETYPE type,
          std::span<const Vertex> vertices) {
    // Nothing to draw counts as success and leaves the device untouched, even when the target is
    // null.
    if (vertices.empty())
        return true;
    // Lives until the function returns, so it spans the whole scene, EndScene included.
    const ChangeRenderTarget change(&device, target);
    if (!change || Failed(name, device.BeginScene(), "LPDIRECT3DDEVICE9::BeginScene"))
        return false;
    device.SetFVF(Vertex::kFormat);
    // A line takes two vertices and a triangle three: one outline's 8 vertices give 4 lines, one
    // filled rectangle's 6 give 2 triangles.
    const auto count = static_cast<UINT>(vertices.size() / (type == D3DPT_LINELIST ? 2 : 3));
    const bool drawn = !Failed(name, device.DrawPrimitiveUP(type, count, vertices.data(), sizeof(Vertex)),
                               "LPDIRECT3DDEVICE9::DrawPrimitiveUP");
    // A scene left open would make every later BeginScene fail.
    return !Failed(name, device.EndScene(), "LPDIRECT3DDEVICE9::EndScene") && drawn;
}

}  // namespace

bool CopySurfaceRects(const char* caller, IDirect3DDevice9& device, IDirect3DSurface9* target,
                      IDirect3DSurface9* source, std::span<const RECT> rects, size_t outlineAreas) {
    if (!target)
        return false;
    // Stops at the first failure, with the earlier rectangles already copied. `outlineAreas` only
    // picks the label for the log: with 2 of 5, indexes 0 and 1 are reported as "visu" and 2 to 4
    // as "dirty".
    for (size_t index = 0; index < rects.size(); ++index) {
        const RECT& rect = rects[index];
        if (Failed(caller, device.StretchRect(source, &rect, target, &rect, D3DTEXF_NONE),
                   index < outlineAreas ? "LPDIRECT3DSURFACE9::StretchRect - visu"
                                        : "LPDIRECT3DSURFACE9::StretchRect - dirty"))
            return false;
    }
    return true;
}

bool DrawOutlines(IDirect3DDevice9& device, IDirect3DSurface9* target, std::span<const VisualizationRect> outlines) {
    std::vector<Vertex> lines;
    lines.reserve(outlines.size() * 8);
    for (const auto& [rect, red, green, blue] : outlines) {
        const Corners at(rect);
        // Each pair of points is one side: left, right, top, bottom.
        for (const POINT end : {at.bottomLeft, at.topLeft, at.bottomRight, at.topRight, at.topLeft, at.topRight,
                                at.bottomLeft, at.bottomRight})
            lines.emplace_back(end, 0.0f, D3DCOLOR_COLORVALUE(red, green, blue, 0));
    }
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    return Draw("tev::gfx::D3DPresentDevice::DrawVisualization", device, target, D3DPT_LINELIST, lines);
}

bool DrawTransperancy(IDirect3DDevice9& device, IDirect3DSurface9* target, std::span<const RECT> rects, uint8_t alpha) {
    constexpr char kName[] = "tev::gfx::D3DPresentDevice::DrawTransperancy";
    // Whole coordinates are the pixels' centres; a rectangle's edges run between them.
    constexpr float kToPixelEdge = -0.5f;
    std::vector<Vertex> triangles;
    triangles.reserve(rects.size() * 6);
    for (const RECT& rect : rects) {
        const Corners at(rect);
        // Both triangles run clockwise on screen, which Direct3D 9's default culling keeps. The
        // colour has only its top byte set: alpha 128 gives 0x80000000, black that leaves about
        // half of the picture's brightness.
        for (const POINT corner : {at.bottomLeft, at.topLeft, at.bottomRight, at.bottomRight, at.topLeft, at.topRight})
            triangles.emplace_back(corner, kToPixelEdge, D3DCOLOR{alpha} << 24);
    }

    const auto blend = [&](BOOL on) {
        Reported(kName, device.SetRenderState(D3DRS_ALPHABLENDENABLE, on),
                 "LPDIRECT3DDEVICE9::SetRenderState (D3DRS_ALPHABLENDENABLE)");
    };
    blend(TRUE);
    Reported(kName, device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
             "LPDIRECT3DDEVICE9::SetRenderState (D3DRS_SRCBLEND)");
    Reported(kName, device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
             "LPDIRECT3DDEVICE9::SetRenderState (D3DRS_DESTBLEND)");
    const bool drawn = Draw(kName, device, target, D3DPT_TRIANGLELIST, triangles);
    // Runs whether or not the draw succeeded, so blending does not stay on for later draws.
    blend(FALSE);
    return drawn;
}

}  // namespace tev::gfx

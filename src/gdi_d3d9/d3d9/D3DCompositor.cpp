/*
 * Draws one quad of the LVB's size in three ways: a text layer blended onto the LVB, the LVB
 * alone, or the LVB with a second texture over it. Create measures the LVB, fills the vertex
 * buffer and captures the device's state. Each way has a state block, recorded at its first use by
 * RecordStateBlock and applied again afterwards. DrawWith applies that block, draws, and then
 * applies the captured state, so device settings made after Create do not outlast a composition.
 */
#include "gdi_d3d9/d3d9/D3DCompositor.h"

#include <cstring>

#include "core/log/Report.h"
#include "gdi_d3d9/d3d9/D3DXHelpers.h"
#include "present/overlays/ChangeRenderTarget.h"

namespace tev::gfx {
namespace {

// Must agree with kVertexFormat: a position, then one pair of texture coordinates. That makes five
// floats, or 20 bytes, which Vertices gives as the stride.
struct Vertex {
    float x, y, z;
    float u, v;
};

constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_TEX1;
// The quad has to lie between the projection's near plane at 0 and its far plane at kFarZ, or it
// would be clipped away.
constexpr float kQuadZ = 0.1f;
constexpr float kFarZ = 10;
constexpr D3DCOLOR kOpaqueBlack = 0xFF000000;

// Sets device state while a state block is being recorded. A setting without a result is not worth failing for.
class StateSetter {
public:
    StateSetter(const char* name, IDirect3DDevice9& device) : name_(name), device_(device) {}

    // Every stage reads coordinate set 0, the only one in Vertex; stage 1 would otherwise look for
    // a set of its own. Point sampling suits a quad that has one texel for each pixel. A sampler
    // setting that fails is logged and does not change the result.
    bool Texture(DWORD stage, IDirect3DTexture9& texture) const {
        if (Failed(name_, device_.SetTexture(stage, &texture), "LPDIRECT3DDEVICE9::SetTexture") ||
            !StageState(stage, D3DTSS_TEXCOORDINDEX, 0))
            return false;
        SamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        SamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        SamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        return true;
    }

    // The stage's alpha is its texture's.
    void Combine(DWORD stage, D3DTEXTUREOP color) const {
        // The stage before it is the second argument, so SELECTARG1 ignores it, while
        // BLENDTEXTUREALPHA mixes it with this texture by the texture's alpha.
        StageState(stage, D3DTSS_COLOROP, color);
        StageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        StageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        StageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        StageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        StageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    }

    void Blend(D3DBLEND source, D3DBLEND destination) const {
        Failed(name_, device_.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE),
               "LPDIRECT3DDEVICE9::SetRenderState (D3DRS_ALPHABLENDENABLE)");
        Failed(name_, device_.SetRenderState(D3DRS_SRCBLEND, source),
               "LPDIRECT3DDEVICE9::SetRenderState (D3DRS_SRCBLEND)");
        Failed(name_, device_.SetRenderState(D3DRS_DESTBLEND, destination),
               "LPDIRECT3DDEVICE9::SetRenderState (D3DRS_DESTBLEND)");
    }

    bool Vertices(IDirect3DVertexBuffer9* vertices) const {
        return !Failed(name_, device_.SetStreamSource(0, vertices, 0, sizeof(Vertex)),
                       "LPDIRECT3DDEVICE9::SetStreamSource") &&
               !Failed(name_, device_.SetFVF(kVertexFormat), "LPDIRECT3DDEVICE9::SetFVF");
    }

private:
    bool StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) const {
        return !Failed(name_, device_.SetTextureStageState(stage, type, value),
                       "LPDIRECT3DDEVICE9::SetTextureStageState");
    }

    void SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) const {
        Failed(name_, device_.SetSamplerState(sampler, type, value), "LPDIRECT3DDEVICE9::SetSamplerState");
    }

    const char* name_;
    IDirect3DDevice9& device_;
};

}  // namespace

std::unique_ptr<D3DCompositor> D3DCompositor::Create(IDirect3DDevice9& device, D3D9Texture lvb) {
    // The constructor is private, so make_unique cannot be used. An object whose resources are
    // incomplete is destroyed here and not handed out.
    std::unique_ptr<D3DCompositor> compositor(new D3DCompositor(device, std::move(lvb)));
    return compositor->CreateResource() ? std::move(compositor) : nullptr;
}

bool D3DCompositor::CreateResource() {
    constexpr char kName[] = "tev::gfx::D3DCompositor::CreateResource";
    D3DSURFACE_DESC desc = {};
    if (Failed(kName, lvb_.surface->GetDesc(&desc), "IDirect3DSurface9::GetDesc"))
        return false;
    width_ = static_cast<float>(desc.Width);
    height_ = static_cast<float>(desc.Height);
    if (!CreateVertexBuffers())
        return Refuse("%s :: CreateVertexBuffers failed", kName);
    // Captured once and never again, so whatever must survive a composition, such as lighting
    // being off, has to be set before Create.
    return !Failed(kName, device_->CreateStateBlock(D3DSBT_ALL, &savedState_), "LPDIRECT3DDEVICE9::CreateStateBlock");
}

bool D3DCompositor::CreateVertexBuffers() {
    constexpr char kName[] = "tev::gfx::D3DCompositor::CreateVertexBuffers";
    // Half a pixel up and to the left, so that texels and pixels have the same centres.
    const float left = -width_ / 2 - 0.5f;
    // For 800 by 600 the quad starts at (-400.5, 300.5) and ends at (399.5, -299.5).
    const float top = height_ / 2 + 0.5f;
    // The corners are in the order of a triangle strip: top left, top right, bottom left, bottom
    // right. The y axis points up but v grows downwards, so the top edge has v = 0.
    const Vertex quad[] = {{left, top, kQuadZ, 0, 0},
                           {left + width_, top, kQuadZ, 1, 0},
                           {left, top - height_, kQuadZ, 0, 1},
                           {left + width_, top - height_, kQuadZ, 1, 1}};
    void* mapped = nullptr;
    if (Failed(kName,
               device_->CreateVertexBuffer(sizeof(quad), D3DUSAGE_WRITEONLY, kVertexFormat, D3DPOOL_DEFAULT, &vertices_,
                                           nullptr),
               "LPDIRECT3DDEVICE9::CreateVertexBuffer") ||
        Failed(kName, vertices_->Lock(0, sizeof(quad), &mapped, 0), "IDirect3DVertexBuffer9::Lock"))
        return false;
    std::memcpy(mapped, quad, sizeof(quad));
    return !Failed(kName, vertices_->Unlock(), "IDirect3DVertexBuffer9::Unlock");
}

// Between the begin and the end call the device records settings and does not take them on. Every
// block gets a texture at stage 0 and the quad, and `setup` adds what is special to it. The
// texture becomes part of the block, so a later Apply binds that same one.
template <class Setup>
ComPtr<IDirect3DStateBlock9> D3DCompositor::RecordStateBlock(const char* name, IDirect3DTexture9& texture,
                                                             Setup setup) {
    if (Failed(name, device_->BeginStateBlock(), "LPDIRECT3DDEVICE9::BeginStateBlock"))
        return nullptr;
    const StateSetter set(name, *device_.Get());
    const bool recorded = set.Texture(0, texture) && set.Vertices(vertices_.Get()) && setup(set);
    // Also after a failure, or the device would go on recording.
    ComPtr<IDirect3DStateBlock9> block;
    const bool ended = !Failed(name, device_->EndStateBlock(&block), "LPDIRECT3DDEVICE9::EndStateBlock");
    // A block that lacks some setting is dropped, so the next composition tries to record it anew.
    return recorded && ended ? block : nullptr;
}

bool D3DCompositor::CreateStateBlockLLTtoLVB(IDirect3DTexture9& llt) {
    lltToLvb_ = RecordStateBlock("tev::gfx::D3DCompositor::CreateStateBlockLLTtoLVB", llt, [](const StateSetter& set) {
        set.Combine(0, D3DTOP_SELECTARG1);
        // A text value of 200 with an alpha of 0.25 over an LVB value of 100 gives 50 + 75 = 125.
        set.Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        return true;
    });
    return lltToLvb_ != nullptr;
}

bool D3DCompositor::CreateStateBlockS1Tex() {
    // With nothing added, the LVB is drawn with the blending and stage settings that the device
    // has at the time.
    oneTexture_ = RecordStateBlock("tev::gfx::D3DCompositor::CreateStateBlockS1Tex", *lvb_.texture.Get(),
                                   [](const StateSetter&) { return true; });
    return oneTexture_ != nullptr;
}

bool D3DCompositor::CreateStateBlockS2Tex(IDirect3DTexture9& second) {
    twoTextures_ = RecordStateBlock("tev::gfx::D3DCompositor::CreateStateBlockS2Tex", *lvb_.texture.Get(),
                                    [&](const StateSetter& set) {
                                        // Stage 0 passes the LVB on and stage 1 lays the second
                                        // texture over it by its alpha, so one draw does both. ONE
                                        // and ZERO then replace what the target held.
                                        set.Combine(0, D3DTOP_SELECTARG1);
                                        set.Combine(1, D3DTOP_BLENDTEXTUREALPHA);
                                        set.Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
                                        return set.Texture(1, second);
                                    });
    return twoTextures_ != nullptr;
}

bool D3DCompositor::Compose(IDirect3DTexture9* texture, Composition composition) {
    return composition == Composition::LltToLvb ? ComposeLLTtoLVBTexture(texture) : ComposeTextures(texture);
}

bool D3DCompositor::ComposeLLTtoLVBTexture(IDirect3DTexture9* llt) {
    constexpr char kName[] = "tev::gfx::D3DCompositor::ComposeLLTtoLVBTexture";
    if (!llt) {
        return Refuse(
            "%s :: One of the required resource is null. D3D9Device = %p, D3D9LLTTexture = %p, D3D9LVBTexture = %p, "
            "D3D9LVBTextureSurface = %p",
            kName, device_.Get(), llt, lvb_.texture.Get(), lvb_.surface.Get());
    }
    // `llt` matters only for the first block; later calls draw the texture recorded then, so
    // callers have to keep passing the same one.
    if (!lltToLvb_ && !CreateStateBlockLLTtoLVB(*llt))
        return false;
    // State blocks do not cover the render target, so it is changed and restored separately,
    // around the drawing.
    ChangeRenderTarget changed(device_.Get(), lvb_.surface.Get());
    return changed && DrawWith(kName, *lltToLvb_.Get()) && changed.Restore();
}

bool D3DCompositor::ComposeTextures(IDirect3DTexture9* second) {
    constexpr char kName[] = "tev::gfx::D3DCompositor::ComposeTextures";
    // A reference, so that a block recorded just below is seen through it at the draw. A copy
    // would still be null on first use.
    const ComPtr<IDirect3DStateBlock9>& state = second ? twoTextures_ : oneTexture_;
    if (!state && !(second ? CreateStateBlockS2Tex(*second) : CreateStateBlockS1Tex()))
        return Refuse("%s ::  %s failed.", kName, second ? "CreateStateBlockS2Tex" : "CreateStateBlockS1Tex");
    return !Failed(kName, device_->Clear(0, nullptr, D3DCLEAR_TARGET, kOpaqueBlack, 1.0f, 0),
                   "LPDIRECT3DDEVICE9::Clear") &&
           DrawWith(kName, *state.Get());
}

// The saved state is applied even if the drawing failed, because others draw with the same device.
// Success needs both steps.
bool D3DCompositor::DrawWith(const char* caller, IDirect3DStateBlock9& state) {
    const bool drawn = !Failed(caller, state.Apply(), "IDirect3DStateBlock9::Apply") && DrawPrimitive();
    return !Failed(caller, savedState_->Apply(), "IDirect3DStateBlock9::Apply") && drawn;
}

bool D3DCompositor::DrawPrimitive() {
    constexpr char kName[] = "tev::gfx::D3DCompositor::DrawPrimitive";
    const auto transform = [&](D3DTRANSFORMSTATETYPE type, const D3DMATRIX& matrix) {
        return !Failed(kName, device_->SetTransform(type, &matrix), "LPDIRECT3DDEVICE9::SetTransform");
    };
    // The projection is as wide and high as the LVB, so one unit is one pixel. The transforms are
    // set after the block was applied, and DrawWith's saved state undoes them too.
    if (!transform(D3DTS_PROJECTION, MatrixOrthoProjection(width_, height_, 0, kFarZ)) ||
        !transform(D3DTS_WORLD, MatrixIdentity()) || !transform(D3DTS_VIEW, MatrixIdentity()) ||
        Failed(kName, device_->BeginScene(), "LPDIRECT3DDEVICE9::BeginScene"))
        return false;
    // Two triangles, made from the strip's four corners.
    const bool drawn =
        !Failed(kName, device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), "LPDIRECT3DDEVICE9::DrawPrimitive");
    // The scene is ended even when the draw failed, since one left open would make the next
    // BeginScene fail.
    return !Failed(kName, device_->EndScene(), "LPDIRECT3DDEVICE9::EndScene") && drawn;
}

}  // namespace tev::gfx

#pragma once

#include <memory>

#include "gdi_d3d9/d3d9/D3D9Resources.h"

namespace tev::gfx {

// Draws whole textures pixel for pixel with the fixed-function pipeline, and puts the device's state back afterwards.
// Each kind of composition keeps the texture that it was first given.
class D3DCompositor {
public:
    // Null on failure. Lighting must be off on the device.
    static std::unique_ptr<D3DCompositor> Create(IDirect3DDevice9& device, D3D9Texture lvb);

    enum class Composition {
        LltToLvb,     // blends the texture, the text layer, over the LVB by its alpha
        LvbToTarget,  // draws the LVB on the current render target, under the texture if there is one
    };

    bool Compose(IDirect3DTexture9* texture, Composition composition);

private:
    D3DCompositor(IDirect3DDevice9& device, D3D9Texture lvb) : device_(&device), lvb_(std::move(lvb)) {}

    bool CreateResource();
    bool CreateVertexBuffers();
    template <class Setup>
    ComPtr<IDirect3DStateBlock9> RecordStateBlock(const char* name, IDirect3DTexture9& texture, Setup setup);
    bool CreateStateBlockLLTtoLVB(IDirect3DTexture9& llt);
    bool CreateStateBlockS1Tex();
    bool CreateStateBlockS2Tex(IDirect3DTexture9& second);
    bool ComposeLLTtoLVBTexture(IDirect3DTexture9* llt);
    bool ComposeTextures(IDirect3DTexture9* second);
    bool DrawWith(const char* caller, IDirect3DStateBlock9& state);
    bool DrawPrimitive();

    ComPtr<IDirect3DDevice9> device_;
    D3D9Texture lvb_;
    float width_ = 0;
    float height_ = 0;
    ComPtr<IDirect3DVertexBuffer9> vertices_;
    ComPtr<IDirect3DStateBlock9> savedState_;
    ComPtr<IDirect3DStateBlock9> oneTexture_;
    ComPtr<IDirect3DStateBlock9> twoTextures_;
    ComPtr<IDirect3DStateBlock9> lltToLvb_;
};

}  // namespace tev::gfx

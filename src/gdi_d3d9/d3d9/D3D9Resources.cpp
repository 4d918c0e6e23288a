/*
 * Creates the textures and surfaces that Direct3D 9 drawing and reading back use, all in one pixel
 * format so that they can be copied to each other. Each function reports a failed call under the
 * caller's name and returns an empty result, which callers must test.
 */
#include "gdi_d3d9/d3d9/D3D9Resources.h"

#include "core/log/Report.h"
#include "gpu/Textures.h"

namespace tev::gfx {

ComPtr<IDirect3DTexture9> CreateGpuTexture(const char* caller, IDirect3DDevice9& device, uint32_t width,
                                           uint32_t height, HANDLE* shared) {
    ComPtr<IDirect3DTexture9> texture;
    Failed(caller,
           CreateCheckedTexture9(device, width, height, D3DUSAGE_RENDERTARGET, kD3D9PixelFormat, D3DPOOL_DEFAULT,
                                 &texture, shared),
           "LPDIRECT3DDEVICE9::CreateTexture");
    return texture;
}

ComPtr<IDirect3DTexture9> CreateSystemTexture(const char* caller, IDirect3DDevice9& device, uint32_t width,
                                              uint32_t height, void* memory, const char* call) {
    ComPtr<IDirect3DTexture9> texture;
    // For memory of the caller's own, Direct3D 9Ex takes the address of a pointer to it in the
    // shared handle argument. The texture then uses that memory, which must outlive it.
    Failed(caller,
           CreateCheckedTexture9(device, width, height, D3DUSAGE_DYNAMIC, kD3D9PixelFormat, D3DPOOL_SYSTEMMEM, &texture,
                                 memory ? &memory : nullptr),
           call);
    return texture;
}

ComPtr<IDirect3DSurface9> SurfaceOf(const char* caller, IDirect3DTexture9& texture, const char* call) {
    ComPtr<IDirect3DSurface9> surface;
    Failed(caller, texture.GetSurfaceLevel(0, &surface), call);
    return surface;
}

// Gives both the texture and its top level surface or neither, so a filled result can be used
// without testing each part. A null texture passes through without a second report.
D3D9Texture WithSurface(const char* caller, ComPtr<IDirect3DTexture9> texture, const char* call) {
    ComPtr<IDirect3DSurface9> surface = texture ? SurfaceOf(caller, *texture.Get(), call) : nullptr;
    return surface ? D3D9Texture{std::move(texture), std::move(surface)} : D3D9Texture{};
}

}  // namespace tev::gfx

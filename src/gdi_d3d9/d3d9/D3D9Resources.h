// Making and clearing the textures of the Direct3D 9 path. Failures are reported under `caller`, and give null or
// false.
#pragma once

#include <windows.h>

#include <d3d9.h>

#include <cstdint>

#include "core/util/Handles.h"

namespace tev::gfx {

constexpr D3DFORMAT kD3D9PixelFormat = D3DFMT_A8R8G8B8;
constexpr size_t kD3D9BytesPerPixel = 4;

// A texture with its only level.
struct D3D9Texture {
    ComPtr<IDirect3DTexture9> texture;
    ComPtr<IDirect3DSurface9> surface;

    explicit operator bool() const { return surface != nullptr; }
};

// A render target.
ComPtr<IDirect3DTexture9> CreateGpuTexture(const char* caller, IDirect3DDevice9& device, uint32_t width,
                                           uint32_t height, HANDLE* shared = nullptr);

// Over `memory`, whose rows are not padded, when that is given.
ComPtr<IDirect3DTexture9> CreateSystemTexture(const char* caller, IDirect3DDevice9& device, uint32_t width,
                                              uint32_t height, void* memory = nullptr,
                                              const char* call = "LPDIRECT3DDEVICE9::CreateTexture");

ComPtr<IDirect3DSurface9> SurfaceOf(const char* caller, IDirect3DTexture9& texture, const char* call);

// Empty for a null texture too.
D3D9Texture WithSurface(const char* caller, ComPtr<IDirect3DTexture9> texture,
                        const char* call = "LPDIRECT3DDEVICE9::GetSurfaceLevel");

}  // namespace tev::gfx

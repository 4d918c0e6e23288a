// Textures that Direct3D 9, Direct3D 11 and GDI all draw on. Nothing orders one interface's work against another's:
// whichever drew last is flushed before the next one touches the texture. Failures are reported under `caller`.
#pragma once

#include <windows.h>

#include <d3d11.h>
#include <d3d9.h>

#include "core/util/Handles.h"

namespace tev::gfx {

struct SharedTexture {
    ComPtr<ID3D11Texture2D> texture;
    HANDLE handle = nullptr;  // lives as long as the texture, and is never closed
};

// A device on adapter 0, which is the one that the Direct3D 9 devices use. `call` names its creation in a report.
ComPtr<ID3D11Device> CreateSharingDevice(const char* caller, const char* call, bool debug);

// 32-bit BGRA. Empty on failure.
SharedTexture CreateSharedTexture(const char* caller, ID3D11Device& device, uint32_t width, uint32_t height);

// Null on failure, and for an empty `shared`.
ComPtr<IDirect3DTexture9> OpenSharedTexture(const char* caller, IDirect3DDevice9& device, const SharedTexture& shared);

// The lockable 1 x 1 render target that FlushD3DSurface needs. Null on failure.
ComPtr<IDirect3DSurface9> CreateFlushTarget(const char* caller, IDirect3DDevice9& device);

// Waits for Direct3D 9's work on the surface, by reading one texel of it back.
bool FlushD3DSurface(IDirect3DDevice9* device, IDirect3DSurface9* surface, IDirect3DSurface9* flushTarget);

// The same for Direct3D 11's work on a shared texture. `flushTexture` is made when it is null.
bool FlushD3D11Texture(const char* caller, ID3D11Texture2D& texture, ComPtr<ID3D11Texture2D>& flushTexture);

}  // namespace tev::gfx

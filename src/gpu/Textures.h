// Where the devices make their textures. A size that a device's textures cannot have is refused here, as Windows
// refuses it, before the device is asked: an implementation that takes such a size fails later, and says nothing.
#pragma once

#include <windows.h>

#include <d3d11.h>
#include <d3d9.h>

#include "core/Rect.h"

namespace tev::gfx {

// The largest texture of a Direct3D 11 or 12 device, and so the largest buffers of its swap chains: the largest side at
// the levels from 11_0 up, with which every device starts.
inline constexpr PixelSize kLargestTexture = {D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION,
                                              D3D11_REQ_TEXTURE2D_U_OR_V_DIMENSION};

// That of a Direct3D 9 device with these capabilities, and so the largest back buffer of its swap chains.
PixelSize LargestTexture(const D3DCAPS9& caps);
// None when the device does not tell.
PixelSize LargestTexture(IDirect3DDevice9& device);

// ID3D11Device::CreateTexture2D with no initial data, which gives E_INVALIDARG for a size that no texture can have.
HRESULT CreateCheckedTexture2D(ID3D11Device& device, const D3D11_TEXTURE2D_DESC& desc, ID3D11Texture2D** texture);

// IDirect3DDevice9::CreateTexture of one level, which gives D3DERR_INVALIDCALL for a size that the device's textures
// cannot have.
HRESULT CreateCheckedTexture9(IDirect3DDevice9& device, uint32_t width, uint32_t height, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared);

}  // namespace tev::gfx

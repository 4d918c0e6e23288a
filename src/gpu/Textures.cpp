#include "gpu/Textures.h"

namespace tev::gfx {

PixelSize LargestTexture(const D3DCAPS9& caps) {
    return {caps.MaxTextureWidth, caps.MaxTextureHeight};
}

PixelSize LargestTexture(IDirect3DDevice9& device) {
    D3DCAPS9 caps = {};
    return SUCCEEDED(device.GetDeviceCaps(&caps)) ? LargestTexture(caps) : PixelSize{};
}

HRESULT CreateCheckedTexture2D(ID3D11Device& device, const D3D11_TEXTURE2D_DESC& desc, ID3D11Texture2D** texture) {
    if (!Fits({desc.Width, desc.Height}, kLargestTexture))
        return E_INVALIDARG;
    return device.CreateTexture2D(&desc, nullptr, texture);
}

HRESULT CreateCheckedTexture9(IDirect3DDevice9& device, uint32_t width, uint32_t height, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) {
    if (!Fits({width, height}, LargestTexture(device)))
        return D3DERR_INVALIDCALL;
    return device.CreateTexture(width, height, 1, usage, format, pool, texture, shared);
}

}  // namespace tev::gfx

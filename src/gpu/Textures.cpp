#include "gpu/Textures.h"

namespace tev::gfx {

PixelSize LargestTexture(const D3DCAPS9& caps) {
    return {caps.MaxTextureWidth, caps.MaxTextureHeight};
}

HRESULT CreateCheckedTexture2D(ID3D11Device& device, const D3D11_TEXTURE2D_DESC& desc, ID3D11Texture2D** texture) {
    if (!Fits({desc.Width, desc.Height}, kLargestTexture))
        return E_INVALIDARG;
    return device.CreateTexture2D(&desc, nullptr, texture);
}

HRESULT CreateCheckedTexture9(IDirect3DDevice9& device, uint32_t width, uint32_t height, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) {
    D3DCAPS9 caps = {};
    if (const HRESULT read = device.GetDeviceCaps(&caps); FAILED(read))
        return read;
    if (!Fits({width, height}, LargestTexture(caps)))
        return D3DERR_INVALIDCALL;
    return device.CreateTexture(width, height, 1, usage, format, pool, texture, shared);
}

}  // namespace tev::gfx

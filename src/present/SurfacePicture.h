// How a present device gets at the picture of a surface that is bound to a seamless window: it casts the surface to
// the one of these that it can show.
#pragma once

#include <windows.h>

#include <d3d11.h>
#include <d3d9.h>

#include <memory>
#include <vector>

#include "present/targets/WindowRenderTarget.h"

namespace tev::gfx {

class D3D11Lvb;

class GdiPicture {
public:
    // Null when the surface has no device context of its own.
    virtual HDC GetPictureDC() const = 0;
    // The dirty rectangles, and the pixels of paths too: these reach beyond the bounds that a path reports.
    virtual std::vector<RECT> GetChangedRects() const = 0;

protected:
    ~GdiPicture() = default;
};

class D3D9Picture {
public:
    virtual IDirect3DSurface9* GetGpuSurface() const = 0;
    // The same pixels for Direct3D 11; null unless the present device is the hybrid one.
    virtual ID3D11Texture2D* GetOSSTexture() const = 0;
    // Makes what Direct3D 9 has drawn visible in that texture.
    virtual bool FlushOSSTexture() = 0;

protected:
    ~D3D9Picture() = default;
};

class D3D11Picture {
public:
    virtual SourceTexture GetSourceTexture() const = 0;
    virtual std::shared_ptr<D3D11Lvb> GetLvb() const = 0;
    virtual bool IsAlphaRendering() const = 0;

protected:
    ~D3D11Picture() = default;
};

}  // namespace tev::gfx

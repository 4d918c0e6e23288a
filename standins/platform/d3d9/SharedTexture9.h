#pragma once

#include <d3d9.h>

#include <memory>

#include "standins/platform/d3d11/Device11.h"

namespace standins {

// A Direct3D 9 texture that was opened on a Direct3D 11 one. Wine holds them apart, so changes are copied across:
// Direct3D 9's when it is flushed, Direct3D 11's when Direct3D 9 next uses the texture. Using pixels that the other
// side has not flushed is a hazard.
class SharedTexture9 final : public TextureMirror, public Listed<SharedTexture9> {
public:
    SharedTexture9(IDirect3DSurface9* surface, std::shared_ptr<Texture11> original);

    static HRESULT Open(IDirect3DTexture9* texture, HANDLE handle);

    // These do nothing for what is not shared. No area means the whole surface.
    static void BeforeUse(IDirect3DSurface9* surface, const RECT* area, Access access);
    static void BeforeUse(IDirect3DBaseTexture9* texture, Access access);

    static void NoteFlush(IDirect3DDevice9* device);

    void BeforeUseByDirect3D11(const RECT& area, Access access) override;

private:
    void BeforeUseByDirect3D9(const RECT& area, Access access);
    void CopyToDirect3D11();
    void CopyToDirect3D9();

    IDirect3DSurface9* surface_;  // which carries this
    IDirect3DDevice9* device_;
    ComPtr<ID3D11Texture2D> wineTexture_;
    std::shared_ptr<Texture11> original_;
    std::shared_ptr<Device11> device11_;

    // Each side takes over the other's changes before it makes its own, so one of these is always empty.
    RECT changedBy9_{};
    RECT changedBy11_;
    uint64_t flushesToShowChange_ = 0;  // of the Direct3D 11 device
};

}  // namespace standins

#pragma once

#include <windows.h>

#include <d3d9.h>

#include "core/util/Handles.h"

namespace tev::gfx {

// Makes a surface render target 0 for as long as it lives.
class [[nodiscard]] ChangeRenderTarget {
public:
    ChangeRenderTarget(IDirect3DDevice9* device, IDirect3DSurface9* target);
    ChangeRenderTarget(const ChangeRenderTarget&) = delete;
    ChangeRenderTarget& operator=(const ChangeRenderTarget&) = delete;
    ~ChangeRenderTarget() { Restore(); }

    // False when it could not: drawing would then land on the old target.
    explicit operator bool() const { return saved_ != nullptr; }
    // Ends the change early, for a caller that must know whether the old target is back. The destructor tries again.
    bool Restore();

private:
    IDirect3DDevice9* device_;
    ComPtr<IDirect3DSurface9> saved_;
};

}  // namespace tev::gfx

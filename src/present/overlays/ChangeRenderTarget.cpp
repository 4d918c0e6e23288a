#include "present/overlays/ChangeRenderTarget.h"

#include "core/log/Report.h"

namespace tev::gfx {

ChangeRenderTarget::ChangeRenderTarget(IDirect3DDevice9* device, IDirect3DSurface9* target) : device_(device) {
    constexpr char kName[] = "tev::gfx::ChangeRenderTarget::ChangeRenderTarget";
    if (!device || !target ||
        Failed(kName, device->GetRenderTarget(0, &saved_), "LPDIRECT3DDEVICE9::GetRenderTarget") ||
        Failed(kName, device->SetRenderTarget(0, target), "LPDIRECT3DDEVICE9::SetRenderTarget"))
        saved_.Reset();
}

bool ChangeRenderTarget::Restore() {
    if (saved_ && Failed("tev::gfx::ChangeRenderTarget::~ChangeRenderTarget", device_->SetRenderTarget(0, saved_.Get()),
                         "LPDIRECT3DDEVICE9::SetRenderTarget"))
        return false;
    saved_.Reset();
    return true;
}

}  // namespace tev::gfx

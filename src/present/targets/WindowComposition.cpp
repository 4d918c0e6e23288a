#include "present/targets/WindowComposition.h"

#include "core/log/Report.h"

namespace tev::gfx {

bool WindowComposition::Create(const char* function, ID3D11Device& device, HWND window, IDXGISwapChain1* content) {
    ComPtr<IDXGIDevice> dxgiDevice;
    return !Failed(function, device.QueryInterface(IID_PPV_ARGS(&dxgiDevice)),
                   "ID3D11Device::QueryInterface IDXGIDevice") &&
           !Failed(function, DCompositionCreateDevice(dxgiDevice.Get(), IID_PPV_ARGS(&device_)),
                   "DCompositionCreateDevice") &&
           !Failed(function, device_->CreateTargetForHwnd(window, FALSE, &target_),
                   "IDCompositionDevice::CreateTargetForHwnd") &&
           !Failed(function, device_->CreateVisual(&visual_), "IDCompositionDevice::CreateVisual") &&
           !Failed(function, target_->SetRoot(visual_.Get()), "IDCompositionTarget::SetRoot") &&
           !Failed(function, visual_->SetContent(content), "IDCompositionVisual::SetContent");
}

HRESULT WindowComposition::Scale(const char* function, SIZE content, SIZE shown) {
    const float scaleX = static_cast<float>(shown.cx) / static_cast<float>(content.cx);
    const float scaleY = static_cast<float>(shown.cy) / static_cast<float>(content.cy);
    if (scaleX == scaleX_ && scaleY == scaleY_)
        return S_FALSE;
    if ((!transform_ && !CreateScaleTransform(function)) ||
        Failed(function, transform_->SetScaleX(scaleX), "IDCompositionScaleTransform::SetScaleX") ||
        Failed(function, transform_->SetScaleY(scaleY), "IDCompositionScaleTransform::SetScaleY"))
        return E_FAIL;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    return S_OK;
}

bool WindowComposition::CreateScaleTransform(const char* function) {
    ComPtr<IDCompositionScaleTransform> scale;
    if (Failed(function, device_->CreateScaleTransform(&scale), "IDCompositionDevice::CreateScaleTransform") ||
        Failed(function, scale->SetCenterX(0.0f), "IDCompositionScaleTransform::SetCenterX") ||
        Failed(function, scale->SetCenterY(0.0f), "IDCompositionScaleTransform::SetCenterY"))
        return false;
    IDCompositionTransform* member = scale.Get();
    ComPtr<IDCompositionTransform> group;
    if (Failed(function, device_->CreateTransformGroup(&member, 1, &group),
               "IDCompositionDevice::CreateTransformGroup") ||
        Failed(function, visual_->SetTransform(group.Get()), "IDCompositionVisual::SetTransform"))
        return false;
    transform_ = scale;
    return true;
}

HRESULT WindowComposition::Commit(const char* function) {
    return Reported(function, device_->Commit(), "IDCompositionDevice::Commit");
}

}  // namespace tev::gfx

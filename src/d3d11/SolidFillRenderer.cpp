/*
 * Fills a rectangle with one opaque color, by a Direct3D 12 clear where the surface has a direct
 * queue, with a Direct3D 11 shader as the other way. The clear needs the render target view, which
 * Init has created beforehand; without a direct queue no view is made and the shader does all the
 * work.
 */
#include "d3d11/SolidFillRenderer.h"

namespace tev::gfx {

bool SolidFillRenderer::CreateRenderTargetView() {
    constexpr const char* kName = "CreateRenderTargetView";
    if (!GetQueue().IsReady())
        return Refuse("%s :: direct queue is not available.\n", kName);
    ID3D12Device* const device = copyEngine_->GetD3D12Device();
    const D3D12_DESCRIPTOR_HEAP_DESC desc = {.Type = D3D12_DESCRIPTOR_HEAP_TYPE_RTV, .NumDescriptors = 1};
    if (Failed(kName, device->CreateDescriptorHeap(&desc, IID_PPV_ARGS(&viewHeap_)),
               "ID3D12Device::CreateDescriptorHeap"))
        return false;
    // The handle points into viewHeap_, which is a member for that reason: the view is gone once
    // the heap is released.
    view_ = viewHeap_->GetCPUDescriptorHandleForHeapStart();
    if (view_.ptr == 0) {
        TRACE_ERROR("null descriptor handle", surfaceId_);
        return false;
    }
    device->CreateRenderTargetView(copyEngine_->GetD3D12Destination(), nullptr, view_);
    return true;
}

bool SolidFillRenderer::Render(const RECT& rect, ShaderLib::Color color) {
    const auto withShader = [=, this] {
        return RunOnD3D11([&] { return lvb_->SolidFillLvb(rect, color, GetExecuteOption()); });
    };
    if (!HasDirectQueue())
        return Marked(withShader());
    return Marked(RecordEither([&] { return RenderUsingCopyEngine(rect, color); }, withShader));
}

bool SolidFillRenderer::RenderUsingCopyEngine(const RECT& rect, ShaderLib::Color color) {
    constexpr const char* kName = "RenderUsingCopyEngine";
    // Maps 0 to 0.0 and 255 to 1.0, the range of a clear color; 51 becomes 0.2.
    const auto unit = [](uint8_t channel) { return static_cast<float>(channel) / UINT8_MAX; };
    return RunOnQueue(kName, GetExecuteOption(), [&] {
        const HRESULT result =
            GetQueue().ClearRenderTargetView(view_, {unit(color.red), unit(color.green), unit(color.blue), 1.0F},
                                             {&rect, 1}, Option::Record, copyEngine_->GetD3D12Destination(), true);
        return !Failed(kName, result, "Direct3D12Queue::ClearRenderTargetView.");
    });
}

}  // namespace tev::gfx

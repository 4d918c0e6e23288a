// The Direct3D 11 present device's copy of the LVB, and what it draws on it.
#include "core/host/VornMode.h"
#include "core/log/Report.h"
#include "gpu/CopyRect.h"
#include "present/devices/D3D11PresentDevice.h"

namespace tev::gfx {
namespace {

using CopyEngine::CommandExecuteOption;
using CopyEngine::D3D12CopyEngine;

constexpr char kEngineName[] = "CopyEngineOverlayDest";
constexpr char kRefreshName[] = "BeginOverlay";
constexpr char kCopyCall[] = "Direct3D12Queue::CopyTextureRects";

bool D3D11WaitsForQueues(const char* function, const D3D12CopyEngine& engine) {
    return !Failed(function, engine.WaitD3D11ImmediateContextOnD3D12CommandQueues(),
                   "D3D12CopyEngine::WaitD3D11ImmediateContextOnD3D12CommandQueues");
}

bool QueuesWaitForD3D11(const char* function, const D3D12CopyEngine& engine) {
    return !Failed(function, engine.WaitD3D12CommandQueueOnD3D11ImmediateContext(),
                   "D3D12CopyEngine::WaitD3D12CommandQueueOnD3D11ImmediateContext");
}

void AppendOutline(std::vector<ShaderLib::VertexWithColor>& vertices, const VisualizationRect& outline) {
    const auto [left, top, right, bottom] = outline.rect;
    const POINT ends[] = {{left, bottom}, {left, top},  {right, bottom}, {right, top},
                          {left, top},    {right, top}, {left, bottom},  {right, bottom}};
    for (const auto [x, y] : ends)
        vertices.push_back(
            {static_cast<float>(x), static_cast<float>(y), 0, outline.red, outline.green, outline.blue, 0});
}

}  // namespace

// Direct2D does not draw on 10-bit textures.
bool D3D11PresentDevice::IsOverlayRequired() const {
    return D3DPresentDevice::IsOverlayRequired() && lvbFormat_ != DXGI_FORMAT_R10G10B10A2_UNORM;
}

ComPtr<ID2D1RenderTarget> D3D11PresentDevice::CreateD2DRenderTarget(ID3D11Texture2D* texture) {
    return lvbFormat_ == DXGI_FORMAT_R10G10B10A2_UNORM ? nullptr : textRenderer_.CreateD2DRenderTarget(texture);
}

bool D3D11PresentDevice::PrepareOverlayCopy() {
    if (overlay_.texture)
        return true;
    const ComPtr<ID3D11Texture2D> texture = CreateLvbSizedTexture();
    if (!texture)
        return Refuse("%s :: CreateLvbOverlayD3D11Texture failed", "tev::gfx::D3D11PresentDevice::Init");
    const ComPtr<ID2D1RenderTarget> textTarget = CreateD2DRenderTarget(texture.Get());
    const std::shared_ptr<D3D12CopyEngine> engine = textTarget ? CreateCopyEngineForOverlay(texture.Get()) : nullptr;
    // A Direct3D 12 target cannot show a texture that only Direct3D 11 has.
    if (!engine || (usingD3D12Target_ && !engine->IsUsingD3D12()))
        return false;

    if (context_->IsVisualizationEnabled()) {
        if (auto effect = std::make_unique<ShaderLib::Visualization>(texture.Get()); effect->Init())
            visualization_ = std::move(effect);
        else
            LogError("%s :: Visualization::Init failed.\n", "Init");
    }
    overlay_ = {texture, engine};
    SetTextRenderTarget(textTarget);
    InvalidateOverlayCopy();
    UpdateWindowSources();
    // A seamless target keeps its source for life, and those made while the copy was missing show the bare LVB.
    if (RendererVornMode().seamless)
        ReleaseSeamlessRenderTargets();
    return true;
}

std::shared_ptr<D3D12CopyEngine> D3D11PresentDevice::CreateCopyEngineForOverlay(ID3D11Texture2D* texture) const {
    constexpr char kName[] = "CreateCopyEngineForOverlay";
    try {
        auto params = picture_.copyEngine ? picture_.copyEngine->GetParams() : CopyEngine::D3D12CopyEngineParams();
        params.destination.Reset();
        auto engine = std::make_shared<D3D12CopyEngine>(params);
        if (!engine->Init(kEngineName, GetDevice(), texture, params.flags)) {
            LogError("%s :: Copy Engine (Overlay Dest) initialization failed", kName);
            return nullptr;
        }
        if (engine->IsUsingD3D12()) {
            engine->RegisterDestination("LvbTexture12Overlay");
        } else {
            LogInfo(
                "%s :: Copy Engine (Overlay Dest) d3d12 initialization failed. will continue to work in fallback "
                "mode.",
                kName);
        }
        return engine;
    } catch (const std::exception& error) {
        LogError("%s :: fail to allocate copy engine object for overlay. error %s.\n", kName, error.what());
        return nullptr;
    }
}

void D3D11PresentDevice::ReleaseOverlayResources() {
    if (IsUsingD3D12(overlay_.copyEngine)) {
        ReportD3DError("ReleaseOverlayResources", overlay_.copyEngine->ExecuteAndWaitAllOperationQueue(),
                       "D3D12CopyEngine::ExecuteAndWaitAllOperationQueue");
    }
    visualization_.reset();
    SetTextRenderTarget(nullptr);
    overlay_ = {};
    UpdateWindowSources();
}

void D3D11PresentDevice::UpdateWindowSources() {
    for (const std::unique_ptr<WindowRenderTarget>& target : windowTargets_)
        target->SetSourceTexture(Source());
}

bool D3D11PresentDevice::RefreshOverlayCopy(std::span<const RECT> rects) {
    if (Failed(kRefreshName, lvb_->Execute(), "D3D11Lvb::Execute"))
        return false;
    D3D12CopyEngine& engine = *overlay_.copyEngine;
    if (engine.IsUsingD3D12())
        return RefreshOnD3D12(rects) || RefreshWithoutQueues(rects);
    const HRESULT result =
        engine.CopyTextureRects(kEngineName, GetDevice(), overlay_.texture.Get(), picture_.texture.Get(),
                                picture_.copyEngine.get(), rects, kSamePosition, engine.GetFlags());
    return !Failed(kRefreshName, result, kCopyCall);
}

bool D3D11PresentDevice::RefreshOnD3D12(std::span<const RECT> rects) {
    D3D12CopyEngine& engine = *overlay_.copyEngine;
    const D3D12_COMMAND_LIST_TYPE type = engine.GetQueueType(D3D12_COMMAND_LIST_TYPE_COMPUTE);
    // Drawing waits for other queues only when another kind of drawing wrote last, and knows nothing of this copy.
    return QueuesWaitForD3D11(kRefreshName, engine) &&
           !Failed(kRefreshName, engine.WaitCommandQueueExcept(type), "D3D12CopyEngine::WaitCommandQueueExcept") &&
           !Failed(kRefreshName,
                   engine.CopyTextureRects(engine.GetD3D12Destination(), picture_.copyEngine->GetD3D12Destination(),
                                           rects, kSamePosition, {.queueType = type}),
                   kCopyCall) &&
           !Failed(kRefreshName, engine.WaitCommandQueueOn(type), "D3D12CopyEngine::WaitCommandQueueOn") &&
           D3D11WaitsForQueues(kRefreshName, engine);
}

// A queue that fails must not freeze the picture.
bool D3D11PresentDevice::RefreshWithoutQueues(std::span<const RECT> rects) {
    if (!D3D11WaitsForQueues(kRefreshName, *overlay_.copyEngine))
        return false;
    for (const RECT& rect : rects)
        CopyRect(GetImmediateContext(), overlay_.texture.Get(), TopLeft(rect), picture_.texture.Get(), rect);
    return QueuesWaitForD3D11(kRefreshName, *overlay_.copyEngine);
}

bool D3D11PresentDevice::TransitionOverlayTextureToRTV() {
    constexpr char kName[] = "TransitionOverlayTextureToRTV";
    const D3D12CopyEngine& engine = *overlay_.copyEngine;
    CopyEngine::Direct3D12Queue& direct = engine.GetCommandQueue(D3D12_COMMAND_LIST_TYPE_DIRECT);
    if (direct.IsReady()) {
        const HRESULT result = direct.TransitionState(
            {{engine.GetD3D12Destination(), D3D12_RESOURCE_STATE_RENDER_TARGET}}, CommandExecuteOption::Execute);
        if (Failed(kName, result, "Direct3D12Queue::TransitionState"))
            return false;
    }
    return D3D11WaitsForQueues(kName, engine);
}

bool D3D11PresentDevice::FlushOverlayDraw() {
    return QueuesWaitForD3D11("FlushOverlayDraw", *overlay_.copyEngine);
}

// Runs Direct3D 11 or Direct2D drawing after what the queues have done to the copy, and before what they will do.
template <class Draw>
bool D3D11PresentDevice::DrawOnOverlay(Draw draw) {
    if (!overlay_.texture)
        return false;
    if (!overlay_.copyEngine->IsUsingD3D12())
        return draw();
    if (!TransitionOverlayTextureToRTV())
        return false;
    const bool drawn = draw();
    return FlushOverlayDraw() && drawn;
}

bool D3D11PresentDevice::DimOverlayCopy(std::span<const RECT> rects) {
    return DrawOnOverlay([&] { return textRenderer_.DrawTransperancy(textRenderTarget_.Get(), rects, DimOpacity()); });
}

bool D3D11PresentDevice::DrawInstrumentation() {
    if (!HasPanelToDraw())
        return true;
    MarkPanelDirty();
    return DrawOnOverlay([&] { return DrawInstrumentationOn(overlay_.texture.Get()); });
}

bool D3D11PresentDevice::DrawVisualization() {
    if (!HasOutlinesToDraw() || !IsOverlayRequired() || !visualization_)
        return true;
    vertices_.clear();
    for (const VisualizationRect& outline : Outlines())
        AppendOutline(vertices_, outline);
    RememberOutlines();
    return DrawOnOverlay([&] { return visualization_->Render(vertices_); });
}

}  // namespace tev::gfx

#include "present/devices/D3D11PresentDevice.h"

#include "core/log/Report.h"
#include "core/util/Edge.h"
#include "gpu/CopyRect.h"
#include "gpu/copyengine/Sharing.h"
#include "present/SurfacePicture.h"
#include "present/capture/WindowCapture.h"
#include "present/devices/D3D12Support.h"
#include "present/targets/D3D11SeamlessRenderTarget.h"
#include "present/targets/D3D11WindowRenderTarget.h"
#include "present/targets/D3D12WindowRenderTarget.h"
#include "present/targets/DxgiSwapChain.h"

namespace tev::gfx {
namespace {

using CopyEngine::CopyEngineBehaviour;

constexpr char kInitName[] = "tev::gfx::D3D11PresentDevice::Init";
constexpr char kSeamlessName[] = "tev::gfx::D3D11PresentDevice::CreateSeamlessRenderTarget";
constexpr uint32_t kFullScreenVideoProfile = 2;

}  // namespace

D3D11PresentDevice::~D3D11PresentDevice() {
    Guarded("Terminate", [&] { Terminate(); });
}

bool D3D11PresentDevice::Init(const std::shared_ptr<GfxRenderContext>& context) {
    if (!ReadSettings(context))
        return false;
    debug_ = context->IsDxgiDebug();
    swapChainDesc_ = DescribeSwapChain(mainWindow_, geometry_.lvbWidth, geometry_.lvbHeight, lvbFormat_);
    if (InitDevice() && InitLvb() && (!IsOverlayRequired() || PrepareOverlayCopy()) && PresentDevice::Init(context))
        return true;
    Terminate();
    return false;
}

bool D3D11PresentDevice::InitDevice() {
    std::optional<SelectedD3D11Device> selected = SelectD3D11Device(*context_, lvbFormat_);
    if (!selected)
        return false;
    gpu_ = std::move(*selected);
    const char* const level = GetD3D11FeatureLevelName(gpu_.level);
    LogInfo("%s: using D3D11 device with %s", "Init", gpu_.description.c_str());
    context_->SetString(Format("GFX_API=D3D11,GFX_FEATURE_LEVEL=%s", level));

    if (gpu_.level < D3D_FEATURE_LEVEL_12_0 || (IsFullScreenVideo() && !context_->IsUseLvbConfigured())) {
        LogInfo("%s: disable d3d12 command queues. config: D3D11FeatureLevel %d(%s), FullScreenVideoCodec %d", "Init",
                gpu_.level, level, IsFullScreenVideo());
        DisableD3D12();
    }
    // Decoders use the device from their own threads.
    ComPtr<ID3D11Multithread> multithread;
    if (!Failed(kInitName, gpu_.device.As(&multithread), "ID3D11Device::QueryInterface<ID3D11Multithread>"))
        multithread->SetMultithreadProtected(TRUE);
    if (debug_) {
        EnableD3D11DebugLayer();
        EnableD3D12DebugLayer();
    }
    return true;
}

bool D3D11PresentDevice::InitLvb() {
    picture_.texture = CreateLvbSizedTexture();
    if (!picture_.texture)
        return false;
    if (!CreateCopyEngineForLvb()) {
        LogInfo("%s: disable d3d12 command queues on failure to initialize.", "Init");
        DisableD3D12();
    }
    const auto& engine = picture_.copyEngine;
    if (engine && context_->IsDxgiDebugBreak())
        EnableD3D12DebugBreakOnError(*engine->GetD3D12Device());
    DecideLvbBypass();
    try {
        lvb_ = std::make_shared<D3D11Lvb>(picture_.texture.Get(), engine ? engine->GetContextFence() : nullptr,
                                          lvbBypass_, nullptr);
    } catch (const std::exception& error) {
        return Refuse("%s :: fail to allocate D3D11Lvb for surface0. error %s.\n", "Init", error.what());
    }
    return true;
}

bool D3D11PresentDevice::IsFullScreenVideo() const {
    return context_->GetQwProfile() == kFullScreenVideoProfile;
}

void D3D11PresentDevice::DisableD3D12() {
    context_->SetCopyEngineBehaviour(CopyEngineBehaviour::None);
}

void D3D11PresentDevice::DecideLvbBypass() {
    lvbBypass_ = context_->IsLvbBypass() && !overlayWanted_ && !picture_.copyEngine;
    if (lvbBypass_ && !IsFullScreenVideo() && !context_->IsUseLvbConfigured()) {
        LogInfo("%s :: disable lvbbypass in qwp.\n", "Init");
        lvbBypass_ = false;
    }
}

ComPtr<ID3D11Texture2D> D3D11PresentDevice::CreateLvbSizedTexture() const {
    return CreateD3D11Texture("tev::gfx::D3D11PresentDevice::CreateD3D11Texture", geometry_.lvbWidth,
                              geometry_.lvbHeight);
}

ComPtr<ID3D11Texture2D> D3D11PresentDevice::CreateD3D11Texture(const char* function, uint32_t width,
                                                               uint32_t height) const {
    if (!gpu_.device)
        return nullptr;
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = desc.ArraySize = desc.SampleDesc.Count = 1;
    desc.Format = lvbFormat_;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
    desc.MiscFlags = D3D11_RESOURCE_MISC_SHARED | D3D11_RESOURCE_MISC_SHARED_NTHANDLE;
    UINT support = 0;
    if (SUCCEEDED(gpu_.device->CheckFormatSupport(lvbFormat_, &support)) &&
        (support & D3D11_FORMAT_SUPPORT_TYPED_UNORDERED_ACCESS_VIEW))
        desc.BindFlags |= D3D11_BIND_UNORDERED_ACCESS;
    ComPtr<ID3D11Texture2D> texture;
    ReportD3DError(function, CreateCheckedTexture2D(*gpu_.device.Get(), desc, &texture),
                   "ID3D11Device::CreateTexture2D");
    return texture;
}

bool D3D11PresentDevice::CreateCopyEngineForLvb() {
    constexpr char kName[] = "CreateCopyEngineForLvb";
    // With a destination of its own the engine would draw on another picture than Direct3D 11 does.
    const CopyEngineBehaviour flags =
        Without(context_->GetCopyEngineBehaviour(), CopyEngineBehaviour::OwnD3D12Destination);
    if (!HasAll(flags, CopyEngineBehaviour::UseD3D12))
        return true;
    const D3DRenderSettings& settings = *context_->GetD3DCommandSettings();
    if (settings.enableDisplayableTextureCheck && !SupportsDisplayableTextures(kName, *GetDevice()))
        return false;
    CopyEngine::D3D12CopyEngineParams params;
    if (FAILED(CopyEngine::GetDxgiAdapter1FromD3D11Device(GetDevice(), params.adapter)) ||
        Failed(kName, D3D12CreateDevice(params.adapter.Get(), D3D_FEATURE_LEVEL_12_0, IID_PPV_ARGS(&params.device)),
               "D3D12CreateDevice"))
        return false;

    try {
        auto engine = std::make_shared<CopyEngine::D3D12CopyEngine>(std::move(params));
        if (!engine->Init("CopyEngineLvbDest", GetDevice(), picture_.texture.Get(), flags, &settings.commands))
            return Refuse("%s :: Copy Engine (Lvb Dest) initialization failed", kName);
        if (!engine->IsUsingD3D12())
            return Refuse("%s :: Copy Engine (Lvb Dest) d3d12 initialization failed", kName);
        engine->RegisterDestination("LvbTexture12");
        d3d12TargetsAllowed_ = SupportsD3D12WindowTargets(kName, *engine->GetD3D12Device());
        picture_.copyEngine = std::move(engine);
    } catch (const std::exception& error) {
        return Refuse("%s :: fail to allocate copy engine object for lvb. error %s.\n", kName, error.what());
    }
    return true;
}

void D3D11PresentDevice::Terminate() {
    D3DPresentDevice::Terminate();
    ComPtr<ID3D12Device> reported;
    if (const auto& engine = picture_.copyEngine) {
        engine->ExecuteAndWaitAllOperationQueue();
        reported = debug_ ? engine->GetD3D12Device() : nullptr;
    }
    visualization_.reset();
    overlay_ = {};
    lvb_.reset();
    picture_ = {};
    if (gpu_.context)
        DestroyReleasedObjects(*GetImmediateContext());
    gpu_ = {};
    d3d12TargetsAllowed_ = true;
    usingD3D12Target_ = false;

    if (reported)
        ReportLiveD3D12Objects(*reported.Get());
    if (const ComPtr<IDXGIDebug1> debug = std::move(dxgiDebug_)) {
        LogInfo(
            "%s: [DXDebugLayer (DX11)] Reporting live objects. There will be trace from debug layer if leak is "
            "detected.",
            "Terminate");
        debug->ReportLiveObjects(DXGI_DEBUG_ALL, DXGI_DEBUG_RLO_ALL);
    }
}

bool D3D11PresentDevice::MayUseD3D12Target() const {
    return d3d12TargetsAllowed_ && context_->IsD3D11Hybrid() && IsUsingD3D12(Source().copyEngine) &&
           CopyEngine::HasQueue(context_->GetCopyEngineBehaviour(), D3D12_COMMAND_LIST_TYPE_DIRECT);
}

std::unique_ptr<WindowRenderTarget> D3D11PresentDevice::CreateWindowRenderTarget(
    const std::shared_ptr<IWindow>& window) {
    if (!lvb_)
        return nullptr;
    try {
        const bool bypass = lvbBypass_ && !dimmed_;
        const bool onD3D12 = !bypass && MayUseD3D12Target();
        std::unique_ptr<WindowRenderTarget> target;
        if (onD3D12)
            target = std::make_unique<D3D12WindowRenderTarget>(swapChainDesc_, lvb_, Source().copyEngine);
        else
            target = std::make_unique<D3D11WindowRenderTarget>(swapChainDesc_, GetDevice(), Source(), lvb_, bypass);
        const bool ready = target->Init(window);
        usingD3D12Target_ = onD3D12 && ready;
        return ready ? std::move(target) : nullptr;
    } catch (const std::exception& error) {
        LogError("%s :: exception in create render target. error %s.\n", "CreateWindowRenderTarget", error.what());
        return nullptr;
    }
}

std::unique_ptr<SeamlessRenderTarget> D3D11PresentDevice::CreateSeamlessRenderTarget(const VornWindowInfo& info,
                                                                                     GfxSurface* surface) {
    const std::shared_ptr<IWindows> windows = context_ ? context_->Windows() : nullptr;
    if (!windows) {
        LogError("%s :: invalid graphics context or window info.", kSeamlessName);
        return nullptr;
    }

    SourceTexture source = Source();
    D3D11SeamlessRenderTarget::Options options = {.lvb = lvb_};
    const bool composed = context_->IsDirectCompositionEnabled();
    if (const auto* const own = dynamic_cast<const D3D11Picture*>(surface)) {
        source = own->GetSourceTexture();
        options.lvb = own->GetLvb();
        options.composition = composed && own->IsAlphaRendering();
        options.dimPercentage = dimmed_ ? dimPercentage_ : 0;
    }
    if (composed && surface)
        options.windows = windows;
    MarkSeamlessUnstable();
    std::unique_ptr<SeamlessRenderTarget> target = Allocated([&]() -> std::unique_ptr<SeamlessRenderTarget> {
        return std::make_unique<D3D11SeamlessRenderTarget>(swapChainDesc_, GetDevice(), source, options);
    });
    if (!target)
        LogSeamlessRenderTargetFailure(info);
    return target;
}

void D3D11PresentDevice::LogSeamlessRenderTargetFailure(const VornWindowInfo& info) const {
    LogError("%s :: failed to create D3D11SeamlessRenderTarget, width = %d, height = %d", kSeamlessName,
             Width(info.sessionRect), Height(info.sessionRect));
}

// Other threads go on drawing while the windows are replaced, so until there are new ones the LVB holds the picture.
bool D3D11PresentDevice::SetIWindows(IWindows* windows) {
    if (!windows)
        CopyWindowsToLvb(LvbRect());
    else if (lvbBypass_ && !dimmed_)
        lvb_->SetLvbBypass(true);
    return PresentDevice::SetIWindows(windows);
}

void D3D11PresentDevice::CopyLvbToWindows(const RECT& rect) {
    if (!lvbBypass_ || !context_->Windows())
        return;
    lvb_->SetLvbBypass(true);
    if (const RECT area = Intersection(rect, LvbRect()); !IsEmpty(area) && !windowTargets_.empty())
        lvb_->CopyToLvb(lvb_->GetTexture(), area, TopLeft(area), D3D11Lvb::Option::Execute);
}

void D3D11PresentDevice::CopyWindowsToLvb(const RECT& rect) {
    if (!lvb_ || !lvb_->IsLvbBypass())
        return;
    if (const RECT area = Intersection(rect, LvbRect()); !IsEmpty(area) && !windowTargets_.empty())
        lvb_->CopyFromLvb(lvb_->GetTexture(), area, TopLeft(area), D3D11Lvb::Option::Execute);
    lvb_->SetLvbBypass(false);
    InvalidateOverlayCopy();
}

void D3D11PresentDevice::DisableLVBBypass() {
    CopyWindowsToLvb(LvbRect());
    PresentDevice::DisableLVBBypass();
}

bool D3D11PresentDevice::CaptureWindow(const _QWPoint& origin, CaptureSize& size, uint8_t* destination) {
    return WGCCaptureWindow(GetDevice(), GetImmediateContext(), mainWindow_, origin, size, destination);
}

}  // namespace tev::gfx

#include "present/targets/D3D12WindowRenderTarget.h"

#include "core/log/Report.h"
#include "core/util/Edge.h"
#include "gpu/D3D11Lvb.h"
#include "gpu/copyengine/Diagnostics.h"
#include "present/targets/DxgiSwapChain.h"

namespace tev::gfx {
namespace {

using CopyEngine::CommandExecuteOption;
using CopyEngine::CopyEngineBehaviour;

constexpr D3D12_COMMAND_LIST_TYPE kQueueType = D3D12_COMMAND_LIST_TYPE_DIRECT;
constexpr CopyEngineBehaviour kOwnQueueFlags =
    CopyEngineBehaviour::UseD3D12 | CopyEngineBehaviour::DirectQueue | CopyEngineBehaviour::AnyGpuVendor;

}  // namespace

D3D12WindowRenderTarget::D3D12WindowRenderTarget(const DXGI_SWAP_CHAIN_DESC& desc, std::shared_ptr<D3D11Lvb> lvb,
                                                 std::shared_ptr<CopyEngine::D3D12CopyEngine> sourceEngine)
    : DxgiWindowRenderTarget(desc), lvb_(std::move(lvb)), sourceEngine_(std::move(sourceEngine)) {}

D3D12WindowRenderTarget::~D3D12WindowRenderTarget() {
    Terminate();
}

bool D3D12WindowRenderTarget::Init(const std::shared_ptr<IWindow>& window) {
    constexpr char kName[] = "tev::gfx::D3D12WindowRenderTarget::Init";
    if (initialised_)
        return true;
    if (!sourceEngine_ || !window)
        return Refuse("%s :: Invalid parameter: copyEngine %p, window %p", "Init", sourceEngine_.get(), window.get());
    if (!sourceEngine_->IsInitialised() || !sourceEngine_->IsUsingD3D12())
        return Refuse("%s :: Invalid parameter: copyEngine is not initialized or it is in fallback mode", "Init");
    const CopyEngine::D3D12CopyEngineParams params = sourceEngine_->GetParams();
    if (!params.adapter || !params.device)
        return Refuse("%s :: one of d3d11 or d3d12 resource is nullptr", "Init");
    window_ = window;
    if (!CreateEngine(params))
        return Refuse("%s :: Copy Engine (swap chain) initialization failed", "Init");

    ComPtr<IDXGIFactory2> factory;
    initialised_ = !Failed(kName, params.adapter->GetParent(IID_PPV_ARGS(&factory)), "IDXGIAdapter1::GetParent") &&
                   CreateSwapChain(kName, *factory.Get(), Queue().Get()) &&
                   !Failed(kName, swapChain_.As(&swapChain3_), "IDXGISwapChain1::As(IDXGISwapChain3)") &&
                   QueryAndConfigureBackBuffers() && SetColorSpace(kName, "IDXGISwapChain3::SetColorSpace1");
    return initialised_;
}

bool D3D12WindowRenderTarget::CreateEngine(CopyEngine::D3D12CopyEngineParams params) {
    params.destination.Reset();
    sharesQueues_ = CopyEngine::HasQueue(params.flags, kQueueType);
    if (!sharesQueues_) {
        params.queueManager.reset();
        params.flags = kOwnQueueFlags;
    }
    engine_.emplace(params);
    return engine_->Init("WRTDirectQueue", params.device.Get(), nullptr, params.flags) && Queue().IsReady();
}

bool D3D12WindowRenderTarget::QueryAndConfigureBackBuffers() {
    constexpr char kName[] = "tev::gfx::D3D12WindowRenderTarget::QueryAndConfigureBackBuffers";
    ReleaseBackBuffers();
    for (UINT index = 0; index < desc_.BufferCount; ++index) {
        ComPtr<ID3D12Resource> buffer;
        if (Failed(kName, swapChain_->GetBuffer(index, IID_PPV_ARGS(&buffer)), "IDXGISwapChain1::GetBuffer"))
            return false;
        CopyEngine::SetDebugName(*buffer.Get(), Format("BackBuffer_%u", index));
        backBuffers_.push_back(buffer);
        engine_->GetQueueManager().SetResourceState(buffer.Get(), 0,
                                                    CopyEngine::OnEveryQueue(D3D12_RESOURCE_STATE_PRESENT));
    }
    return true;
}

void D3D12WindowRenderTarget::ReleaseBackBuffers() {
    for (const ComPtr<ID3D12Resource>& buffer : backBuffers_)
        engine_->GetQueueManager().RemoveResource(buffer.Get());
    backBuffers_.clear();
}

void D3D12WindowRenderTarget::Terminate() {
    if (engine_) {
        Guarded("Terminate", [&] { Queue().WaitUntilIdle(); });
        ReleaseBackBuffers();
    }
    swapChain3_.Reset();
    ReleaseSwapChain();
    engine_.reset();
    window_.reset();
    lvb_.reset();
    sourceEngine_.reset();
    initialised_ = false;
}

RenderResult D3D12WindowRenderTarget::Present(std::span<const RECT> dirtyRects, const PresentGeometry& geometry) {
    constexpr char kName[] = "tev::gfx::D3D12WindowRenderTarget::Present";
    if (initialised_ && sourceEngine_)
        return PresentChanges(kName, dirtyRects, geometry);
    LogError("%s :: one of the resource is null. Window = %p, RenderTarget = %p, D3D12Device = %p", kName,
             window_.get(), swapChain_.Get(), engine_ ? engine_->GetD3D12Device() : nullptr);
    return RenderResult::ResourceMissing;
}

RenderResult D3D12WindowRenderTarget::PresentFrame(const char* function, const Frame& frame) {
    const bool drawnByD3D11 = lvb_ && !lvb_->IsIdle();
    HRESULT result = WaitForSource(function, drawnByD3D11);
    if (SUCCEEDED(result) && !lvbBypass_)
        result = FillBackBuffer(function, frame);
    if (FAILED(result))
        return result == DXGI_ERROR_DEVICE_REMOVED ? RenderResult::DeviceRemoved : RenderResult::StepFailed;

    // The copies read the source whether or not they come to be shown.
    const RenderResult flipped = Flip(function, frame);
    result = Reported(function, ReleaseSource(drawnByD3D11), "D3D12CopyEngine::WaitCommandQueueOn");
    return flipped != RenderResult::Done ? flipped : HResultToRenderResult(result);
}

// Has the copy start after all that was drawn. A queue of its own is out of reach of the source's waits on the GPU.
HRESULT D3D12WindowRenderTarget::WaitForSource(const char* function, bool drawnByD3D11) {
    constexpr char kCall[] = "WaitOnCommandQueue";
    if (!sharesQueues_) {
        const HRESULT result = sourceEngine_->ExecuteAndWaitAllOperationQueue();
        const auto& fence = sourceEngine_->GetContextFence();
        if (FAILED(result) || FAILED(lvb_ ? lvb_->Execute() : S_OK) || (fence && !fence->WaitExecutionCompletion()))
            return Reported(function, FAILED(result) ? result : E_FAIL, kCall);
        return S_OK;
    }
    HRESULT result = Reported(function, sourceEngine_->WaitCommandQueueExcept(kQueueType), kCall);
    if (FAILED(result) || !drawnByD3D11)
        return result;
    result = Reported(function, lvb_->Execute(), "D3D11Lvb::Execute");
    if (FAILED(result))
        return result;
    return Reported(function, sourceEngine_->WaitD3D12CommandQueueOnD3D11ImmediateContext(),
                    "D3D12CopyEngine::WaitD3D12CommandQueueOnD3D11ImmediateContext");
}

// Has later drawing start after the copy.
HRESULT D3D12WindowRenderTarget::ReleaseSource(bool drawnByD3D11) {
    if (!sharesQueues_)
        return Queue().Flush(CommandExecuteOption::ExecuteAndWait);
    const HRESULT result = sourceEngine_->WaitCommandQueueOn(kQueueType);
    return FAILED(result) || !drawnByD3D11 ? result : sourceEngine_->WaitD3D11ImmediateContextOnD3D12CommandQueues();
}

HRESULT D3D12WindowRenderTarget::FillBackBuffer(const char* function, const Frame& frame) {
    // A resize leaves them to be fetched here, so that one which fails half way is made up for.
    if (backBuffers_.size() != desc_.BufferCount && !QueryAndConfigureBackBuffers())
        return E_FAIL;
    if (frame.copies.empty())
        return S_OK;
    ID3D12Resource* const backBuffer = backBuffers_.at(swapChain3_->GetCurrentBackBufferIndex()).Get();
    ID3D12Resource* const source = sourceEngine_->GetD3D12Destination();
    // A queue of its own knows the source only during the copy, since the source may be replaced at any time.
    if (!sharesQueues_)
        Queue().SetResourceState(source, 0, CopyEngine::GetDefaultResourceStates().direct);
    const ScopeExit forget([&] {
        if (!sharesQueues_)
            Queue().RemoveResource(source);
    });

    HRESULT result = engine_->CopyTextureRects(backBuffer, source, frame.copies,
                                               {.queueType = kQueueType, .execute = CommandExecuteOption::Record});
    if (Failed(function, result, "D3D12CopyEngine::CopyTextureRects failed from lvb to back buffer texture."))
        return result;
    result = Queue().TransitionState(
        {{source, D3D12_RESOURCE_STATE_RENDER_TARGET}, {backBuffer, D3D12_RESOURCE_STATE_PRESENT}},
        CommandExecuteOption::Execute);
    return Reported(function, result, "Direct3D12Queue::TransitionState");
}

bool D3D12WindowRenderTarget::Resize(const PresentGeometry& geometry) {
    constexpr char kName[] = "tev::gfx::D3D12WindowRenderTarget::Resize";
    if (initialised_ && sourceEngine_)
        return ResizeToGeometry(kName, geometry);
    return Refuse("%s :: one of the resource is not available. Window = %p, RenderTarget = %p", kName, window_.get(),
                  swapChain_.Get());
}

bool D3D12WindowRenderTarget::ResizeSwapChain(const char* function, SIZE size) {
    if (Failed(function, Queue().WaitUntilIdle(), "Direct3D12QueueFence::WaitExecutionCompletion"))
        return false;
    ReleaseBackBuffers();
    return SUCCEEDED(ResizeBuffers(function, *swapChain_.Get(), desc_, size));
}

}  // namespace tev::gfx

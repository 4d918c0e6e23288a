#include "gpu/D3D11Lvb.h"

#include <algorithm>

#include "core/log/Report.h"
#include "gpu/CopyRect.h"
#include "gpu/Textures.h"
#include "gpu/copyengine/Direct3D11ContextFence.h"

namespace tev::gfx {
namespace {

// No setting reaches this threshold.
constexpr uint32_t kMaxQueuedCommands = D3DCommandSettings{}.maxQueuedCommands;

// A frame buffer is of no use without the part, so its maker hears of the failure too.
template <class Part>
std::shared_ptr<Part> MakePart(const char* name) {
    try {
        return std::make_shared<Part>();
    } catch (const std::exception& error) {
        LogError("%s :: fail to allocate %s. error %s.\n", "D3D11Lvb", name, error.what());
        throw;
    }
}

}  // namespace

D3D11Lvb::D3D11Lvb(ID3D11Texture2D* texture, std::shared_ptr<CopyEngine::Direct3D11ContextFence> fence, bool bypass,
                   std::shared_ptr<Resource11Tracker> tracker)
    : bypass_(bypass),
      texture_(texture),
      swapChains_(MakePart<D3D11SwapChains>("D3D11SwapChains")),
      fence_(std::move(fence)),
      tracker_(tracker ? std::move(tracker) : MakePart<Resource11Tracker>("Resource11Tracker")) {
    if (!texture_)
        return;
    texture_->GetDesc(&desc_);
    texture_->GetDevice(&device_);
    device_->GetImmediateContext(&immediate_);
    ReportD3DError("D3D11Lvb", device_->CreateDeferredContext(0, &deferred_), "ID3D11Device::CreateDeferredContext");
    if (!fence_)
        fence_ = CopyEngine::CreateD3D11ContextFence("D3DLvb", device_.Get(), immediate_.Get());
    fenceUsable_ = fence_ && fence_->IsValid();
}

ID3D11DeviceContext* D3D11Lvb::CheckExecuteOption(Option option) const {
    const bool recorded = fenceUsable_ && deferred_ && option != Option::Execute && option != Option::ExecuteAndWait;
    return recorded ? deferred_.Get() : immediate_.Get();
}

template <class Work>
bool D3D11Lvb::Write(const char* function, ID3D11Resource* used, Option option, Work&& work) {
    // The GPU has not been given `used`, so its owner may have it back.
    const auto refuse = [&] {
        if (used)
            tracker_->NotifyRelease(used);
        return false;
    };
    ID3D11DeviceContext* const context = CheckExecuteOption(option);
    if (!context)
        return refuse() || Refuse("%s :: device context is nullptr.\n", function);
    const bool recorded = context == deferred_.Get();
    // A write that fails part of the way has given the GPU its first part all the same, which must run in its place,
    // and keep what it reads until then.
    bool issued = false;
    const bool done = (recorded || SUCCEEDED(Execute())) && work(context, issued);
    if (!done && !issued)
        return refuse();

    state_ = recorded ? State::Recorded : State::Executed;
    if (used && fenceUsable_)
        tracker_->AddResource(pending_, used);
    if (recorded) {
        // Should this fail, the work stays recorded for the next Execute.
        if (option == Option::ExecuteWhenFull && ++operationCount_ > kMaxQueuedCommands)
            Execute();
    } else if (used && fenceUsable_) {
        SignalCommandQueue();
    } else if (used) {
        tracker_->NotifyRelease(used);
    }
    return done;
}

bool D3D11Lvb::CopyToLvb(ID3D11Resource* source, const RECT& sourceRect, _QWPoint destination, Option option) {
    const CopyRegion region = {sourceRect, {destination.x, destination.y}};
    return CopyToLvb(source, {&region, 1}, option);
}

bool D3D11Lvb::CopyToLvb(ID3D11Resource* source, std::span<const CopyRegion> regions, Option option) {
    return Write("CopyToLvb", source, option, [&](ID3D11DeviceContext* context, bool& issued) {
        return std::ranges::all_of(
            regions, [&](const CopyRegion& region) { return CopyRegionIn(context, source, region, issued); });
    });
}

bool D3D11Lvb::CopyRegionIn(ID3D11DeviceContext* context, ID3D11Resource* source, const CopyRegion& region,
                            bool& issued) {
    const RECT& sourceRect = region.source;
    const auto [x, y] = region.destination;
    if (!bypass_) {
        CopyRect(context, texture_.Get(), {x, y}, source, sourceRect);
        issued = true;
        return true;
    }
    const RECT destination = PlacedAt(sourceRect, {x, y});
    const std::optional<std::vector<LvbRegion>> pieces = swapChains_->GetLvbRegion(destination);
    if (!pieces)
        return false;
    for (const LvbRegion& piece : *pieces) {
        CopyRect(context, piece.buffer.Get(), TopLeft(piece.BufferRect()), source,
                 Moved(piece.rect, int64_t{sourceRect.left} - x, int64_t{sourceRect.top} - y));
        issued = true;
    }
    return MarkDrawn(destination);
}

bool D3D11Lvb::CopyFromLvb(ID3D11Resource* destination, const RECT& sourceRect, _QWPoint point, Option option) {
    const bool copied = Write("CopyFromLvb", destination, option, [&](ID3D11DeviceContext* context, bool& issued) {
        return CopyRectOut(context, destination, sourceRect, point, issued);
    });
    // A recorded read counts once more than a write.
    if (copied && state_ == State::Recorded)
        ++operationCount_;
    return copied;
}

bool D3D11Lvb::CopyRectOut(ID3D11DeviceContext* context, ID3D11Resource* destination, const RECT& rect, _QWPoint point,
                           bool& issued) {
    if (!bypass_) {
        CopyRect(context, destination, point, texture_.Get(), rect);
        issued = true;
        return true;
    }
    const std::optional<std::vector<LvbRegion>> pieces = swapChains_->GetLvbRegion(rect);
    if (!pieces || !swapChains_->CatchUp(immediate_.Get(), rect))
        return false;
    for (const LvbRegion& piece : *pieces) {
        const RECT target = Moved(piece.rect, int64_t{point.x} - rect.left, int64_t{point.y} - rect.top);
        CopyRect(context, destination, TopLeft(target), piece.buffer.Get(), piece.BufferRect());
        issued = true;
    }
    return true;
}

// No pool waits for the scratch texture, so this spares the GPU two signals, each of which is a submission.
bool D3D11Lvb::CopyWithinLvb(ID3D11Resource* scratch, const RECT& sourceRect, _QWPoint destination, Option option) {
    return Write("CopyToLvb", nullptr, option, [&](ID3D11DeviceContext* context, bool& issued) {
        return CopyRectOut(context, scratch, sourceRect, TopLeft(sourceRect), issued) &&
               CopyRegionIn(context, scratch, {sourceRect, {destination.x, destination.y}}, issued);
    });
}

bool D3D11Lvb::BlendToLvb(ID3D11Texture2D* source, const RECT& sourceRect, const RECT& destinationRect, Option option) {
    // A blend that fails has dispatched nothing.
    return Write("BlendToLvb", source, option, [&](ID3D11DeviceContext* context, bool& issued) {
        if (bypass_)
            return true;
        ShaderLib::AlphaBlend* const blend = FindAlphaBlend();
        if (blend && blend->Render(context, source, sourceRect, destinationRect))
            return issued = true;
        return Refuse("%s: SrcRect = {%d, %d, %d, %d}, DestRect = {%d, %d, %d, %d}. failed.", "BlendToLvb",
                      sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom, destinationRect.left,
                      destinationRect.top, destinationRect.right, destinationRect.bottom);
    });
}

bool D3D11Lvb::SolidFillLvb(const RECT& rect, ShaderLib::Color color, Option option) {
    // A fill that fails has drawn nothing.
    return Write("SolidFillLvb", nullptr, option, [&](ID3D11DeviceContext* context, bool& issued) {
        const auto fill = [&](ID3D11Texture2D* target, const RECT& area) {
            ShaderLib::SolidFill* const effect = FindSolidFill(target);
            const bool filled = effect && effect->Render(context, area, color);
            issued |= filled;
            return filled;
        };
        if (!bypass_)
            return fill(texture_.Get(), rect);
        const std::optional<std::vector<LvbRegion>> pieces = swapChains_->GetLvbRegion(rect);
        if (!pieces)
            return false;
        bool filled = true;
        for (const LvbRegion& piece : *pieces)
            filled &= fill(piece.buffer.Get(), piece.BufferRect()) && MarkDrawn(piece.rect);
        return filled;
    });
}

ShaderLib::SolidFill* D3D11Lvb::FindSolidFill(ID3D11Texture2D* target) {
    constexpr const char* kName = "FindSolidFill";
    if (const auto cached = solidFills_.find(target); cached != solidFills_.end())
        return cached->second.get();
    try {
        auto effect = std::make_unique<ShaderLib::SolidFill>(target);
        if (effect->Init())
            return solidFills_.emplace(target, std::move(effect)).first->second.get();
        LogError("%s :: fail to init SolidFill.\n", kName);
    } catch (const std::exception& error) {
        LogError("%s :: fail to allocate SolidFill. error %s.\n", kName, error.what());
    }
    return nullptr;
}

ShaderLib::AlphaBlend* D3D11Lvb::FindAlphaBlend() {
    if (alphaBlend_)
        return alphaBlend_.get();
    try {
        if (auto effect = std::make_unique<ShaderLib::AlphaBlend>(texture_.Get()); effect->Init())
            alphaBlend_ = std::move(effect);
    } catch (const std::exception& error) {
        LogError("%s :: fail to allocate AlphaBlend. error %s.\n", "BlendToLvb", error.what());
    }
    return alphaBlend_.get();
}

HRESULT D3D11Lvb::Execute() {
    if (state_ != State::Recorded)
        return S_OK;
    // Effects bind all that they use, so the deferred context need not keep its state.
    ComPtr<ID3D11CommandList> commands;
    if (const HRESULT result = deferred_->FinishCommandList(FALSE, &commands); FAILED(result))
        return Reported("Execute", result, "ID3D11DeviceContext::FinishCommandList");
    immediate_->ExecuteCommandList(commands.Get(), TRUE);
    operationCount_ = 0;
    state_ = State::Executed;
    SignalCommandQueue();
    return S_OK;
}

HRESULT D3D11Lvb::ExecuteAndWaitOperationQueue() {
    if (!immediate_ || !fence_) {
        LogError("%s :: one of the required resource is nullptr.\n", "ExecuteAndWaitOperationQueue");
        return E_FAIL;
    }
    if (const HRESULT result = Execute(); FAILED(result) || state_ == State::Idle)
        return result;
    if (!fence_->WaitExecutionCompletion())
        return E_FAIL;
    state_ = State::Idle;
    // Without a fence nothing was filed: each write handed its resource back at once.
    if (!fenceUsable_)
        return S_OK;
    // What a failed signal left pending is finished now too.
    const uint64_t completed = fence_->GetCompletedValue();
    tracker_->TrackFenceValue(pending_, completed);
    tracker_->ReleaseCompleted(completed);
    return S_OK;
}

// Nothing may be recorded here, or its resources would be filed before it has run.
void D3D11Lvb::SignalCommandQueue() {
    CopyEngine::FenceSync point;
    if (!Failed("SignalCommandQueue", fence_->SignalCommandQueue(point, false),
                "Direct3D11FenceSync::SignalCommandQueue"))
        tracker_->TrackFenceValue(pending_, point.value);
    tracker_->ReleaseCompleted(fence_->GetCompletedValue());
}

void D3D11Lvb::SetLvbBypass(bool on) {
    Execute();
    solidFills_.clear();
    bypass_ = on;
}

void D3D11Lvb::ReleaseSwapChainBuffers() {
    if (!bypass_)
        return;
    Execute();
    solidFills_.clear();
    swapChains_->MarkReplaced();
}

bool D3D11Lvb::MarkDrawn(const RECT& rect) {
    return !bypass_ || swapChains_->MarkDrawn(immediate_.Get(), rect);
}

bool D3D11Lvb::CompleteBackBuffers() {
    return !bypass_ || swapChains_->CatchUp(immediate_.Get(), Bounds());
}

ID3D11Texture2D* D3D11Lvb::GetBackupTexture() {
    if (!backupTexture_ && device_) {
        ReportD3DError("GetBackupTexture", CreateCheckedTexture2D(*device_.Get(), desc_, &backupTexture_),
                       "ID3D11Device::CreateTexture2D");
    }
    return backupTexture_.Get();
}

}  // namespace tev::gfx

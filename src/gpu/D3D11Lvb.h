#pragma once

#include <d3d11.h>

#include <map>
#include <memory>
#include <span>
#include <vector>

#include "gpu/D3D11SwapChains.h"
#include "gpu/Resource11Tracker.h"
#include "gpu/copyengine/CopyRegion.h"
#include "gpu/shaderlib/AlphaBlend.h"
#include "gpu/shaderlib/SolidFill.h"
#include "vistrel/VistrelContext.h"

namespace CopyEngine {
class Direct3D11ContextFence;
}

namespace tev::gfx {

// A frame buffer: one picture, and the only road by which Direct3D 11 draws on it. Each write is recorded or issued at
// once, as its option says, and the resource that it used goes to the tracker when the GPU has finished with it.
// In bypass the picture is in the windows' swap chains, and not in the texture. Used under the renderer lock.
class D3D11Lvb {
public:
    using Option = CopyEngine::CommandExecuteOption;

    enum class State : uint32_t {
        Idle = 0,
        Executed = 1,  // and not waited for
        Recorded = 2,  // and not executed
    };

    // Makes a fence or a tracker of its own when it is given none.
    D3D11Lvb(ID3D11Texture2D* texture, std::shared_ptr<CopyEngine::Direct3D11ContextFence> fence, bool bypass,
             std::shared_ptr<Resource11Tracker> tracker);
    D3D11Lvb(const D3D11Lvb&) = delete;
    D3D11Lvb& operator=(const D3D11Lvb&) = delete;

    // The caller has clipped the rectangles to both textures. In bypass the other end may be GetTexture(), which
    // carries the picture to the windows and back. The resource that a write is given comes back through the tracker,
    // whether the write succeeds or not: at once when the GPU has not been given it, as after any write when there is
    // no usable fence, and otherwise once the work has run. A write that fails part of the way leaves its first part
    // to run as a write that succeeded would.
    bool CopyToLvb(ID3D11Resource* source, const RECT& sourceRect, _QWPoint destination, Option option);
    bool CopyToLvb(ID3D11Resource* source, std::span<const CopyRegion> regions, Option option);
    bool CopyFromLvb(ID3D11Resource* destination, const RECT& sourceRect, _QWPoint point, Option option);
    // Out to the same place in `scratch` and back, as one write. The two ends may overlap.
    bool CopyWithinLvb(ID3D11Resource* scratch, const RECT& sourceRect, _QWPoint destination, Option option);
    // Draws nothing in bypass.
    bool BlendToLvb(ID3D11Texture2D* source, const RECT& sourceRect, const RECT& destinationRect, Option option);
    bool SolidFillLvb(const RECT& rect, ShaderLib::Color color, Option option);

    // Submits what is recorded.
    HRESULT Execute();
    HRESULT ExecuteAndWaitOperationQueue();

    // Moves no pixels.
    void SetLvbBypass(bool on);
    // Lets go of every back buffer, as ResizeBuffers and the end of a swap chain demand.
    void ReleaseSwapChainBuffers();
    // In bypass: a decoder has written into the back buffers.
    bool MarkDrawn(const RECT& rect);
    // In bypass: before and after a present.
    bool CompleteBackBuffers();
    void SetPresented() { swapChains_->FollowPresents(); }

    // Like the texture, and made on first use. Null on failure.
    ID3D11Texture2D* GetBackupTexture();

    State GetState() const { return state_; }
    bool IsIdle() const { return state_ == State::Idle; }
    // Without a usable fence nothing is recorded, and resources are handed back at once.
    bool IsFenceUsable() const { return fenceUsable_; }
    bool IsLvbBypass() const { return bypass_; }
    ID3D11Device* GetDevice() const { return device_.Get(); }
    ID3D11DeviceContext* GetImmediateContext() const { return immediate_.Get(); }
    ID3D11Texture2D* GetTexture() const { return texture_.Get(); }
    const D3D11_TEXTURE2D_DESC& GetDesc() const { return desc_; }
    RECT Bounds() const { return RectFromSize(desc_.Width, desc_.Height); }
    // Null when not even an event query could be made.
    const std::shared_ptr<CopyEngine::Direct3D11ContextFence>& GetFence() const { return fence_; }
    const std::shared_ptr<Resource11Tracker>& GetTracker() const { return tracker_; }
    const std::shared_ptr<D3D11SwapChains>& GetSwapChains() const { return swapChains_; }

private:
    // Runs `work(context, issued)` on the context that the option chooses, and keeps the books. The work sets `issued`
    // once it has given the context anything, even if it fails later.
    template <class Work>
    bool Write(const char* function, ID3D11Resource* used, Option option, Work&& work);
    // The context that a write with this option runs on.
    ID3D11DeviceContext* CheckExecuteOption(Option option) const;
    bool CopyRegionIn(ID3D11DeviceContext* context, ID3D11Resource* source, const CopyRegion& region, bool& issued);
    bool CopyRectOut(ID3D11DeviceContext* context, ID3D11Resource* destination, const RECT& rect, _QWPoint point,
                     bool& issued);
    ShaderLib::SolidFill* FindSolidFill(ID3D11Texture2D* target);
    ShaderLib::AlphaBlend* FindAlphaBlend();
    void SignalCommandQueue();

    bool bypass_;
    bool fenceUsable_ = false;
    State state_ = State::Idle;
    uint32_t operationCount_ = 0;  // since the last Execute
    D3D11_TEXTURE2D_DESC desc_ = {};
    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11Texture2D> texture_;
    ComPtr<ID3D11Texture2D> backupTexture_;
    ComPtr<ID3D11DeviceContext> immediate_;
    ComPtr<ID3D11DeviceContext> deferred_;
    std::shared_ptr<D3D11SwapChains> swapChains_;
    std::shared_ptr<CopyEngine::Direct3D11ContextFence> fence_;
    std::shared_ptr<Resource11Tracker> tracker_;
    Resource11Tracker::PendingSet pending_;
    std::map<ID3D11Texture2D*, std::unique_ptr<ShaderLib::SolidFill>> solidFills_;
    std::unique_ptr<ShaderLib::AlphaBlend> alphaBlend_;
};

}  // namespace tev::gfx

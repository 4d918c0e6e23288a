/*
 * Implements the two buffers of a flip-model swap chain for Direct3D 11 textures and for Direct3D
 * 12 resources. Both versions of Flip first bring the dirty pixels into `shown`, which still holds
 * the last picture elsewhere, and then leave the back buffer for the next frame holding the
 * picture before the new one. Buffers11 gets there by copying pixels between two textures with
 * fixed roles, Buffers12 by completing the buffer and moving an index. Allocate has to succeed
 * before the other methods touch the buffers, and `carried` must be the rectangles of the previous
 * Flip.
 */
#include "standins/platform/dxgi/FlipBuffers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "standins/platform/d3d11/Device11.h"
#include "standins/platform/d3d12/Queue12.h"
#include "standins/platform/d3d12/Resource12.h"

namespace standins {
namespace {

// Direct3D 11 always calls the back buffer 0 and the one on the screen 1, so here the pixels change places instead.
class Buffers11 : public FlipBuffers {
public:
    Buffers11(ComPtr<ID3D11Device> device, std::shared_ptr<void> windowClaim)
        : device_(std::move(device)), windowClaim_(std::move(windowClaim)) {
        device_->GetImmediateContext(&context_);
    }

    // The claim outlives this object: it is handed to the device's list for the next flush, and
    // each texture has its own share too. Until the last share is gone, the window counts as
    // taken.
    ~Buffers11() override { Device11::Of(device_.Get())->destroyedAtNextFlush.push_back(windowClaim_); }

    Api GetApi() const override { return Api::Direct3D11; }
    HRESULT GetDevice(REFIID id, void** device) override { return device_->QueryInterface(id, device); }
    HRESULT Get(UINT index, REFIID id, void** buffer) override { return buffers_[index]->QueryInterface(id, buffer); }
    UINT CurrentIndex() const override { return 0; }

    HRESULT Allocate(const DXGI_SWAP_CHAIN_DESC1& desc) override {
        D3D11_TEXTURE2D_DESC textureDesc = {desc.Width, desc.Height, 1, 1, desc.Format, {1, 0}};
        if (desc.BufferUsage & DXGI_USAGE_RENDER_TARGET_OUTPUT)
            textureDesc.BindFlags |= D3D11_BIND_RENDER_TARGET;
        if (desc.BufferUsage & DXGI_USAGE_SHADER_INPUT)
            textureDesc.BindFlags |= D3D11_BIND_SHADER_RESOURCE;

        // The textures are made in a local array and moved over at the end, so a failure halfway
        // leaves the old pair in place.
        std::array<ComPtr<ID3D11Texture2D>, kCount> buffers;
        for (UINT index = 0; index < kCount; ++index) {
            if (const HRESULT result = device_->CreateTexture2D(&textureDesc, nullptr, &buffers[index]); FAILED(result))
                return result;
            InterceptTextures(buffers[index].Get());
            const auto texture = Texture11::Of(buffers[index].Get());
            texture->role = index == 0 ? Texture11::Role::BackBuffer : Texture11::Role::FrontBuffer;
            texture->windowClaim = windowClaim_;
        }
        buffers_ = std::move(buffers);
        return S_OK;
    }

    // Release returns the count that is left, which is 1 when only `buffers_` holds the texture.
    // Views and recorded work may not show in that count, so the shares of the texture's record
    // are counted as well.
    bool AreHeld() const override {
        return std::ranges::any_of(buffers_, [](const ComPtr<ID3D11Texture2D>& buffer) {
            constexpr long kOwnShares = 2;  // the texture's, and the one taken here
            buffer->AddRef();
            return buffer->Release() > 1 || Texture11::Of(buffer.Get()).use_count() > kOwnShares;
        });
    }

    // Before the call, the back buffer differs from the front one only in `carried` and in what
    // the program has drawn, which is `dirty`. Copying both from the front therefore turns the
    // back buffer into the last picture. Say the front shows P2, which changed A since P1, and the
    // program has drawn B into P1: after the copies the back holds P2, and writing B into the
    // front makes it P3.
    void Flip(std::span<const RECT> dirty, std::span<const RECT> carried, Picture& shown) override {
        const auto& [back, front] = buffers_;
        // This has to come first, because the copies below overwrite the newly drawn pixels in the
        // back buffer.
        ReadBackBuffer(dirty, shown);
        for (const std::span<const RECT> rects : {carried, dirty}) {
            for (const RECT& rect : rects) {
                const D3D11_BOX box = BoxOf(rect);
                context_->CopySubresourceRegion(back.Get(), 0, box.left, box.top, 0, front.Get(), 0, &box);
            }
        }
        // The front is written only after the copies have read it; otherwise the back buffer would
        // receive the new picture instead of the last one.
        for (const RECT& rect : dirty)
            WriteTexture(front.Get(), rect, shown.View().Part(rect));
        UnbindBackBuffer();

        const auto device = Device11::Of(device_.Get());
        device->NoteFlush();
        device->timeline->RetireThrough();
    }

private:
    // In one piece, because each read waits for Wine.
    void ReadBackBuffer(std::span<const RECT> dirty, Picture& shown) {
        RECT bounds{};
        // UnionRect ignores empty rectangles, so the zeroed start does not stretch the bounds to
        // the origin. For (10,10)-(20,20) and (40,30)-(50,40) the bounds are (10,10)-(50,40), and
        // the second rectangle lies at (30,20) within `fresh`.
        for (const RECT& rect : dirty)
            UnionRect(&bounds, &bounds, &rect);
        if (IsRectEmpty(&bounds))
            return;
        Picture fresh = ReadTexture(buffers_[0].Get(), bounds);
        // Only the dirty parts are taken over, as the bounds may also cover pixels that the
        // program did not declare as changed.
        for (const RECT& rect : dirty) {
            const RECT inFresh = RectAt({rect.left - bounds.left, rect.top - bounds.top}, SizeOf(rect));
            shown.View().Part(rect).CopyFrom(fresh.View().Part(inFresh));
        }
    }

    // A flip-model present takes the back buffer off the pipeline, so a program has to bind it
    // again for each frame. The call with no targets clears the depth-stencil view along with
    // them.
    void UnbindBackBuffer() {
        ComPtr<ID3D11RenderTargetView> target;
        context_->OMGetRenderTargets(1, &target, nullptr);
        if (Texture11::OfView(target.Get()) == Texture11::Of(buffers_[0].Get()))
            context_->OMSetRenderTargets(0, nullptr, nullptr);
    }

    ComPtr<ID3D11Device> device_;
    ComPtr<ID3D11DeviceContext> context_;
    std::shared_ptr<void> windowClaim_;
    std::array<ComPtr<ID3D11Texture2D>, kCount> buffers_;
};

class Buffers12 : public FlipBuffers {
public:
    Buffers12(Queue12* queue, std::shared_ptr<void> windowClaim)
        : queue_(queue), windowClaim_(std::move(windowClaim)) {}

    Api GetApi() const override { return Api::Direct3D12; }
    HRESULT GetDevice(REFIID id, void** device) override { return queue_->GetDevice(id, device); }
    HRESULT Get(UINT index, REFIID id, void** buffer) override { return buffers_[index]->QueryInterface(id, buffer); }
    UINT CurrentIndex() const override { return current_; }

    HRESULT Allocate(const DXGI_SWAP_CHAIN_DESC1& desc) override {
        const auto textureDesc =
            TextureDesc12(desc.Width, desc.Height, desc.Format, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
        for (ComPtr<Resource12>& buffer : buffers_) {
            buffer = Make<Resource12>(queue_->Device(), std::make_shared<Storage12>(textureDesc),
                                      D3D12_HEAP_TYPE_DEFAULT, D3D12_HEAP_FLAG_NONE, D3D12_RESOURCE_STATE_PRESENT);
            buffer->Usage().presentQueue = &queue_->GetTimeline();
            buffer->Usage().windowClaim = windowClaim_;
        }
        // The index may still be 1 from before a resize. MakeCurrent writes to the buffer at the
        // old index too, so both buffers must exist by now.
        MakeCurrent(0);
        return S_OK;
    }

    bool AreHeld() const override {
        return std::ranges::any_of(buffers_, [](const ComPtr<Resource12>& buffer) { return buffer->References() > 1; });
    }

    // The back buffer was the screen's picture two presents ago, so outside `dirty` it lacks only
    // `carried`. Filling that in makes it the complete new picture, while the other buffer already
    // holds the last one and needs no copy.
    void Flip(std::span<const RECT> dirty, std::span<const RECT> carried, Picture& shown) override {
        ResourceUsage& back = buffers_[current_]->Usage();
        Timeline& queue = queue_->GetTimeline();
        // The present is entered on the queue's timeline as a read of the whole buffer in the
        // PRESENT state, and the timeline is retired through it before the CPU looks at the
        // pixels.
        queue.Advance();
        back.Use(queue, D3D12_RESOURCE_STATE_PRESENT, shown.Bounds(), Access::Read);
        queue.RetireThrough();

        const PixelView pixels = back.storage->View(back.storage->TextureLayout());
        for (const RECT& rect : dirty)
            shown.View().Part(rect).CopyFrom(pixels.Part(rect));
        // This must follow the loop above. Where a carried rectangle overlaps a dirty one, `shown`
        // already has the new pixels; in the other order, old ones would replace what the program
        // has just drawn.
        for (const RECT& rect : carried)
            pixels.Part(rect).CopyFrom(shown.View().Part(rect));
        MakeCurrent((current_ + 1) % kCount);
    }

private:
    void MakeCurrent(UINT index) {
        buffers_[current_]->Usage().isCurrentBackBuffer = false;
        current_ = index;
        buffers_[current_]->Usage().isCurrentBackBuffer = true;
    }

    ComPtr<Queue12> queue_;
    std::shared_ptr<void> windowClaim_;
    std::array<ComPtr<Resource12>, kCount> buffers_;
    UINT current_ = 0;
};

}  // namespace

std::unique_ptr<FlipBuffers> FlipBuffers::On(IUnknown* device, const std::shared_ptr<void>& windowClaim) {
    // A queue of another type ends here with null and is not tried as a Direct3D 11 device.
    if (auto* queue = ComObject::From<Queue12>(device))
        return queue->Type() == D3D12_COMMAND_LIST_TYPE_DIRECT ? std::make_unique<Buffers12>(queue, windowClaim)
                                                               : nullptr;
    ComPtr<ID3D11Device> device11;
    if (!device || FAILED(device->QueryInterface(IID_PPV_ARGS(&device11))))
        return nullptr;
    return std::make_unique<Buffers11>(device11, windowClaim);
}

}  // namespace standins

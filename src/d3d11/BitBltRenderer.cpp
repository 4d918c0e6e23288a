#include "d3d11/BitBltRenderer.h"

#include <algorithm>
#include <utility>

#include "gpu/CopyRect.h"
#include "vistrel/GfxSurface.h"

namespace tev::gfx {
namespace {

// A source without a fourth byte is opaque, whatever the pooled buffer last held.
HRESULT GfxD3D11LoadSurfaceFromMemory(const MappedPixels& destination, DXGI_FORMAT format, _QWPoint point,
                                      const PackedPixels& source, const RECT& sourceRect) {
    const auto fail = [](const char* reason) {
        LogError("%s :: %s", "GfxD3D11LoadSurfaceFromMemory", reason);
        return E_FAIL;
    };
    if (!destination.data || destination.pitch == 0)
        return fail("DestMemory is nullptr or pitch is zero.");
    if (format != DXGI_FORMAT_B8G8R8A8_UNORM)
        return fail("Not a valid supported destination color format.");
    if (!UnpackPixels(source, sourceRect, {destination.At(point.x, point.y), destination.pitch, kOpaque}))
        return fail("Not a valid supported source color format.");
    return S_OK;
}

}  // namespace

bool BitBltRenderer::CopyBitmapOnD3DTexture(const PackedPixels& bitmap, const CopyRects& rects) {
    return RunEither([&] { return CopyBitmapOnD3D12UploadTexture(bitmap, rects); },
                     [&] { return PerformPendingD3D12Operations() && CopyBitmapOnD3D11UploadTexture(bitmap, rects); });
}

bool BitBltRenderer::PerformPendingOperations() {
    const bool performed = PerformPendingD3D12Operations();
    return PerformPendingD3D11Operations() && performed;
}

BitBltRenderer::Option BitBltRenderer::GetUploadOption() const {
    if (IsBatching())
        return Option::Execute;
    return settings_.commands.executeOptionExplicit ? GetExecuteOption() : Option::ExecuteWhenFull;
}

SIZE BitBltRenderer::GetBufferSize(const CopyRects& rects) const {
    const RECT area = IsBatching() ? RectFromSize(width_, height_) : rects.destination;
    return {Width(area), Height(area)};
}

bool BitBltRenderer::Gather(const char* function, const PackedPixels& bitmap, const CopyRects& rects,
                            const MappedPixels& buffer, std::vector<CopyRegion>& copies) const {
    const _QWPoint place = IsBatching() ? TopLeft(rects.destination) : _QWPoint{};
    if (Failed(function, GfxD3D11LoadSurfaceFromMemory(buffer, lvb_->GetDesc().Format, place, bitmap, rects.source),
               "GfxD3D11LoadSurfaceFromMemory"))
        return false;

    // Tiles come row by row, and neighbours in the mirror are neighbours on the surface: one copy serves them all.
    const RECT gathered = PlacedAt(rects.destination, place);
    RECT* const last = copies.empty() ? nullptr : &copies.back().source;
    if (last && last->right == gathered.left && last->top == gathered.top && last->bottom == gathered.bottom)
        last->right = gathered.right;
    else
        copies.push_back({gathered, {rects.destination.left, rects.destination.top}});
    return true;
}

bool BitBltRenderer::CopyBitmapOnD3D11UploadTexture(const PackedPixels& bitmap, const CopyRects& rects) {
    if (!d3d11Upload_)
        d3d11Upload_ = BeginD3D11Upload(GetBufferSize(rects));
    if (!d3d11Upload_)
        return false;
    const ScopeExit keepOnlyABatch([&] {
        if (!IsBatching())
            d3d11Upload_.reset();
    });
    return Gather("CopyBitmapOnD3D11UploadTexture", bitmap, rects, d3d11Upload_->mapping.Pixels(),
                  d3d11Upload_->copies) &&
           (IsBatching() || PerformPendingD3D11Operations());
}

std::optional<BitBltRenderer::D3D11Upload> BitBltRenderer::BeginD3D11Upload(SIZE size) {
    constexpr const char* kName = "CopyBitmapOnD3D11UploadTexture";
    D3D11Upload upload;
    if (settings_.enableUploadBufferPool && surfaceId_ == kPrimarySurfaceId)
        upload.buffer = resources_->GetSharedD3D11UploadBuffer(size.cx, size.cy);
    if (!upload.buffer)
        upload.buffer = resources_->GetD3D11UploadBuffer(size.cx, size.cy);
    if (!upload.buffer) {
        LogError("%s :: could not find an unused upload buffer.", kName);
        return std::nullopt;
    }
    upload.mapping = D3D11TextureMap(lvb_->GetImmediateContext(), upload.buffer->resource.Get());
    if (!upload.mapping.Pixels().data) {
        LogError("%s :: d3d11 failed to map texture.", kName);
        return std::nullopt;
    }
    return upload;
}

bool BitBltRenderer::PerformPendingD3D11Operations() {
    std::optional<D3D11Upload> upload = std::exchange(d3d11Upload_, std::nullopt);
    if (!upload || upload->copies.empty())
        return true;
    TRACE_INFO("PerformPendingD3D11Operations", surfaceId_, upload->copies.size());
    upload->mapping.Unmap();
    return RunOnD3D11([&] {
        if (!lvb_->CopyToLvb(upload->buffer->resource.Get(), upload->copies, GetUploadOption()))
            return false;
        upload->buffer.LeaveToGpu();
        return true;
    });
}

bool BitBltRenderer::CopyBitmapOnD3D12UploadTexture(const PackedPixels& bitmap, const CopyRects& rects) {
    constexpr const char* kName = "CopyBitmapOnD3D12UploadTexture";
    if (!IsBatching() || d3d12Uploads_.empty()) {
        UploadLease<D3D12UploadBuffer> buffer = GetD3D12Buffer(GetBufferSize(rects));
        if (!buffer)
            return Refuse("%s :: could not find an unused upload buffer.", kName);
        // Finding a buffer may have performed the earlier uploads, and the engine may have failed at that.
        if (copyEngineFailed_)
            return false;
        d3d12Uploads_.push_back({std::move(buffer), {}});
    }
    D3D12Upload& upload = d3d12Uploads_.back();
    if (!Gather(kName, bitmap, rects, upload.buffer->Pixels(), upload.copies))
        return false;

    const Option option = GetUploadOption();
    const bool due = option == Option::Execute || option == Option::ExecuteAndWait ||
                     (option == Option::ExecuteWhenFull && d3d12Uploads_.size() > settings_.commands.maxQueuedCommands);
    return IsBatching() || !due || PerformPendingD3D12Operations();
}

UploadLease<D3D12UploadBuffer> BitBltRenderer::GetD3D12Buffer(SIZE size) {
    if (settings_.enableUploadBufferPool) {
        if (UploadLease<D3D12UploadBuffer> buffer =
                resources_->GetSharedD3D12UploadBuffer(queueType_, size.cx, size.cy))
            return buffer;
    }
    return resources_->GetD3D12UploadBuffer(queueType_, size.cx, size.cy);
}

bool BitBltRenderer::PerformPendingD3D12Operations() {
    constexpr const char* kName = "PerformPendingD3D12Operations";
    std::vector<D3D12Upload> uploads = std::exchange(d3d12Uploads_, {});
    std::erase_if(uploads, [](const D3D12Upload& upload) { return upload.copies.empty(); });
    if (uploads.empty())
        return true;
    TRACE_INFO(kName, surfaceId_, uploads.size());

    // Even after a failure the queue may hold copies from these buffers.
    const ScopeExit leaveToGpu([&] {
        for (D3D12Upload& upload : uploads)
            upload.buffer.LeaveToGpu();
    });
    const auto record = [&](const D3D12Upload& upload) {
        return RecordCopies(kName, "D3D12CopyEngine::CopyTextureRects failed from upload to lvb texture.",
                            copyEngine_->GetD3D12Destination(), upload.buffer->resource.Get(), upload.copies,
                            &upload.buffer->layout);
    };
    const Option option = GetUploadOption() == Option::ExecuteAndWait ? Option::ExecuteAndWait : Option::Execute;
    if (RunOnQueue(kName, option, [&] { return std::ranges::all_of(uploads, record); }))
        return true;
    copyEngineFailed_ = true;
    return RepeatOnD3D11(uploads);
}

// These commands have been reported as done, so this does not ask whether to recover.
bool BitBltRenderer::RepeatOnD3D11(std::span<const D3D12Upload> uploads) {
    bool repeated = true;
    for (const D3D12Upload& upload : uploads) {
        const MappedPixels pixels = upload.buffer->Pixels();
        for (const auto& [source, point] : upload.copies) {
            repeated &= CopyBitmapOnD3D11UploadTexture({pixels.data, pixels.pitch, ColorspaceRgb32},
                                                       {source, PlacedAt(source, {point.x, point.y})});
        }
    }
    return PerformPendingD3D11Operations() && repeated;
}

}  // namespace tev::gfx

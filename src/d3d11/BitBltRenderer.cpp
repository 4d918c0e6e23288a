/*
 * Converts bitmaps into 4-byte pixels in upload buffers and copies these to the frame buffer, on a
 * Direct3D 12 queue when there is a copy engine and through Direct3D 11 otherwise. Each upload
 * takes a buffer, loads the pixels and notes its copy regions; the copies may run later, when the
 * pending operations are performed. When batching, all bitmaps go into one buffer with the
 * surface's coordinates. If the queue fails, the pixels are still in the Direct3D 12 buffers and
 * are uploaded again through Direct3D 11.
 */
#include "d3d11/BitBltRenderer.h"

#include <algorithm>
#include <utility>

#include "gpu/CopyRect.h"
#include "vistrel/GfxSurface.h"

namespace tev::gfx {
namespace {

HRESULT RefuseLoad(FormatFor<const char*> format) {
    LogError(format, "GfxD3D11LoadSurfaceFromMemory");
    return E_FAIL;
}

// From the top left of a buffer that holds nothing else.
CopyRegion FromOwnBuffer(const RECT& destination) {
    // For a destination of {64, 32, 128, 96} the source is {0, 0, 64, 64} and the point is {64,
    // 32}.
    return {PlacedAt(destination, {}), {destination.left, destination.top}};
}

}  // namespace

// A source without a fourth byte is opaque, whatever the pooled buffer last held.
HRESULT GfxD3D11LoadSurfaceFromMemory(const MappedPixels& destination, DXGI_FORMAT format, _QWPoint point,
                                      const PackedPixels& source, const RECT& sourceRect) {
    if (!source.bits)
        return RefuseLoad("%s :: SrcMemory is nullptr.");
    if (!destination.data || destination.pitch == 0)
        return RefuseLoad("%s :: DestMemory is nullptr or pitch is zero.");
    if (source.format == Colorspace8bppPalette && !source.palette)
        return RefuseLoad("%s :: source Palette is nullptr.");
    if (PackedBytesPerPixel(source.format) == 0)
        return RefuseLoad("%s :: Not a valid supported source color format.");
    if (format != DXGI_FORMAT_B8G8R8A8_UNORM)
        return RefuseLoad("%s :: Not a valid supported destination color format.");
    if (!UnpackPixels(source, sourceRect, {destination.At(point.x, point.y), destination.pitch, kOpaque}))
        return RefuseLoad("%s :: ColorConvertRgbToRgb failed");
    return S_OK;
}

bool BitBltRenderer::CopyBitmapOnD3DTexture(const PackedPixels& bitmap, const CopyRects& rects) {
    // The Direct3D 11 form first performs the uploads that still wait for the queue. They are
    // older, and would otherwise land on top of this bitmap.
    return Marked(RunEither([&] { return UploadOnD3D12(bitmap, rects); },
                            [&] { return PerformPendingD3D12Operations() && UploadOnD3D11(bitmap, rects); }));
}

bool BitBltRenderer::PerformPendingOperations() {
    const bool performed = PerformPendingD3D12Operations();
    // The Direct3D 11 call stands first in the expression, so that it runs even when the Direct3D
    // 12 part has failed.
    return PerformPendingD3D11Operations() && performed;
}

BitBltRenderer::Option BitBltRenderer::GetUploadOption() const {
    // A batch is submitted as a whole, once, so there is no reason to hold its copies back any
    // longer.
    if (IsBatching())
        return Option::Execute;
    return settings_.commands.executeOptionExplicit ? GetExecuteOption() : Option::ExecuteWhenFull;
}

bool BitBltRenderer::Load(const char* function, const MappedPixels& buffer, _QWPoint place, const PackedPixels& bitmap,
                          const RECT& part) const {
    return !Failed(function, GfxD3D11LoadSurfaceFromMemory(buffer, lvb_->GetDesc().Format, place, bitmap, part),
                   "GfxD3D11LoadSurfaceFromMemory");
}

bool BitBltRenderer::Gather(const char* function, const MappedPixels& mirror, std::vector<CopyRegion>& copies,
                            const PackedPixels& bitmap, const CopyRects& rects) const {
    // The mirror has the surface's coordinates, so the same rectangle serves as the place in the
    // buffer and as the source of the copy. If an area is drawn twice before the batch runs, the
    // mirror holds the later pixels and both copies carry them.
    const RECT& area = rects.destination;
    if (!Load(function, mirror, TopLeft(area), bitmap, rects.source))
        return false;
    // Tiles come row by row, and neighbours in the mirror are neighbours on the surface: one copy serves them all.
    RECT* const last = copies.empty() ? nullptr : &copies.back().source;
    // Only a right-hand neighbour of the same height joins the last copy: {0, 0, 64, 64} followed
    // by {64, 0, 128, 64} becomes {0, 0, 128, 64}. The copy's destination point stays that of the
    // first tile.
    if (last && last->right == area.left && last->top == area.top && last->bottom == area.bottom)
        last->right = area.right;
    else
        copies.push_back({area, {area.left, area.top}});
    return true;
}

bool BitBltRenderer::UploadOnD3D11(const PackedPixels& bitmap, const CopyRects& rects) {
    return IsBatching() ? CopyBitmapOnD3D11UploadTexture(bitmap, rects)
                        : CopyBitmapOnD3DTextureUsing3DEngine(bitmap, rects);
}

bool BitBltRenderer::CopyBitmapOnD3D11UploadTexture(const PackedPixels& bitmap, const CopyRects& rects) {
    // The batch is opened by its first bitmap and stays mapped over the calls that follow, until
    // the pending operations are performed. When no buffer is found it stays unset, and the next
    // bitmap tries again.
    if (!d3d11Batch_)
        d3d11Batch_ = BeginD3D11Upload(__func__, width_, height_);
    return d3d11Batch_ && Gather(__func__, d3d11Batch_->mapping.Pixels(), d3d11Batch_->copies, bitmap, rects);
}

bool BitBltRenderer::CopyBitmapOnD3DTextureUsing3DEngine(const PackedPixels& bitmap, const CopyRects& rects) {
    const CopyRegion copy = FromOwnBuffer(rects.destination);
    std::optional<D3D11Upload> upload = BeginD3D11Upload(__func__, Width(copy.source), Height(copy.source));
    return upload && Load(__func__, upload->mapping.Pixels(), {}, bitmap, rects.source) &&
           EndD3D11Upload(*upload, {&copy, 1});
}

std::optional<BitBltRenderer::D3D11Upload> BitBltRenderer::BeginD3D11Upload(const char* function, uint32_t width,
                                                                            uint32_t height) {
    D3D11Upload upload;
    if (settings_.enableUploadBufferPool && surfaceId_ == kPrimarySurfaceId)
        upload.buffer = resources_->GetSharedD3D11UploadBuffer(width, height);
    // Reached when the shared pool is off, when the surface is not the primary one, and when the
    // pool had nothing to give.
    if (!upload.buffer)
        upload.buffer = resources_->GetD3D11UploadBuffer(width, height);
    if (!upload.buffer) {
        LogError("%s :: could not find an unused upload buffer.", function);
        return std::nullopt;
    }
    upload.mapping = D3D11TextureMap(lvb_->GetImmediateContext(), upload.buffer->resource.Get());
    if (!upload.mapping.Pixels().data) {
        LogError("%s :: d3d11 failed to map texture.", function);
        return std::nullopt;
    }
    return upload;
}

bool BitBltRenderer::EndD3D11Upload(D3D11Upload& upload, std::span<const CopyRegion> copies) {
    // Direct3D 11 must not copy from a texture that is still mapped.
    upload.mapping.Unmap();
    return RunOnD3D11([&] {
        // The frame buffer hands the buffer back, also when the copy fails: part of it may have been recorded.
        const bool copied = lvb_->CopyToLvb(upload.buffer->resource.Get(), copies, GetUploadOption());
        upload.buffer.LeaveToGpu();
        return copied;
    });
}

bool BitBltRenderer::PerformPendingD3D11Operations() {
    // Taking the batch out of the member ends it whatever the outcome: the next bitmap opens a new
    // one, and a nested call finds nothing to do.
    std::optional<D3D11Upload> batch = std::exchange(d3d11Batch_, std::nullopt);
    if (!batch || batch->copies.empty())
        return true;
    TRACE_INFO("PerformPendingD3D11Operations", surfaceId_, batch->copies.size());
    return EndD3D11Upload(*batch, batch->copies);
}

bool BitBltRenderer::UploadOnD3D12(const PackedPixels& bitmap, const CopyRects& rects) {
    return IsBatching() ? CopyBitmapOnD3D12UploadTexture(bitmap, rects)
                        : CopyBitmapOnD3DTextureUsingCopyEngine(bitmap, rects);
}

bool BitBltRenderer::CopyBitmapOnD3D12UploadTexture(const PackedPixels& bitmap, const CopyRects& rects) {
    // While batching, the list holds at most this one upload, a buffer as large as the surface.
    if (d3d12Uploads_.empty() && !BeginD3D12Upload(__func__, width_, height_))
        return false;
    D3D12Upload& batch = d3d12Uploads_.back();
    return Gather(__func__, batch.buffer->Pixels(), batch.copies, bitmap, rects);
}

bool BitBltRenderer::CopyBitmapOnD3DTextureUsingCopyEngine(const PackedPixels& bitmap, const CopyRects& rects) {
    const CopyRegion copy = FromOwnBuffer(rects.destination);
    if (!BeginD3D12Upload(__func__, Width(copy.source), Height(copy.source)))
        return false;
    D3D12Upload& upload = d3d12Uploads_.back();
    // The upload is already in the list here. When loading fails it stays there without copies,
    // and PerformPendingD3D12Operations drops it.
    if (!Load(__func__, upload.buffer->Pixels(), {}, bitmap, rects.source))
        return false;
    upload.copies.push_back(copy);

    const Option option = GetUploadOption();
    // With maxQueuedCommands at 8, the ninth waiting upload makes the size 9 and submits them all.
    // An upload that is not due counts as done, so a later failure has to be made good by
    // RepeatOnD3D11.
    const bool due = option == Option::Execute || option == Option::ExecuteAndWait ||
                     (option == Option::ExecuteWhenFull && d3d12Uploads_.size() > settings_.commands.maxQueuedCommands);
    return !due || PerformPendingD3D12Operations();
}

bool BitBltRenderer::BeginD3D12Upload(const char* function, uint32_t width, uint32_t height) {
    UploadLease<D3D12UploadBuffer> buffer;
    if (settings_.enableUploadBufferPool)
        buffer = resources_->GetSharedD3D12UploadBuffer(queueType_, width, height);
    if (!buffer)
        buffer = resources_->GetD3D12UploadBuffer(queueType_, width, height);
    if (!buffer)
        return Refuse("%s :: could not find an unused upload buffer.", function);
    // Finding a buffer may have performed the earlier uploads, and the engine may have failed at that.
    if (copyEngineFailed_)
        return false;
    d3d12Uploads_.push_back({std::move(buffer), {}});
    return true;
}

bool BitBltRenderer::PerformPendingD3D12Operations() {
    constexpr const char* kName = "PerformPendingD3D12Operations";
    // The uploads leave the member before any work starts, so that a nested call cannot perform
    // them a second time.
    std::vector<D3D12Upload> uploads = std::exchange(d3d12Uploads_, {});
    // Uploads without copies are those whose bitmap could not be loaded.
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
    // Whatever the settings say about queueing, the commands are submitted now; only the wish to
    // wait is kept. An option that left them in the list would let later work overtake them.
    const Option option = GetUploadOption() == Option::ExecuteAndWait ? Option::ExecuteAndWait : Option::Execute;
    // Recording stops at the first upload that fails. False means that none of the commands will
    // run, so the repetition starts from the first upload.
    if (RunOnQueue(kName, option, [&] { return std::ranges::all_of(uploads, record); }))
        return true;
    copyEngineFailed_ = true;
    // The repetition reads the pixels from the same buffers. It is finished before leaveToGpu
    // gives them up, since that runs only when this function returns.
    return RepeatOnD3D11(uploads);
}

// These commands have been reported as done, so this does not ask whether to recover.
bool BitBltRenderer::RepeatOnD3D11(std::span<const D3D12Upload> uploads) {
    bool repeated = true;
    for (const D3D12Upload& upload : uploads) {
        const MappedPixels pixels = upload.buffer->Pixels();
        for (const auto& [source, point] : upload.copies) {
            // The buffer's pixels are already converted, so it serves as a 32-bit bitmap itself. A
            // copy from {0, 0, 64, 64} to the point {64, 32} gets the destination {64, 32, 128,
            // 96}. The &= lets the remaining copies run after one has failed.
            repeated &= UploadOnD3D11({pixels.data, pixels.pitch, ColorspaceRgb32},
                                      {source, PlacedAt(source, {point.x, point.y})});
        }
    }
    // When batching, the loop has only gathered the copies in the Direct3D 11 batch; this call
    // sends them off.
    return PerformPendingD3D11Operations() && repeated;
}

}  // namespace tev::gfx

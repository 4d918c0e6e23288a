#pragma once

#include <optional>
#include <vector>

#include "d3d11/CommandRenderer.h"
#include "gpu/upload/D3D11TextureMap.h"
#include "video/color/RgbToRgb.h"

namespace tev::gfx {

// Converts bitmaps into upload buffers, and copies those into the frame buffer. With "EnableOptimizedBltCopy" they are
// gathered in one buffer that mirrors the surface; without it each has a buffer of its own.
class BitBltRenderer final : public CommandRenderer, public PendingUploads {
public:
    explicit BitBltRenderer(const CommandRendererParams& params)
        : CommandRenderer(params, LastWriter::Upload, D3D12_COMMAND_LIST_TYPE_COPY) {}

    bool CopyBitmapOnD3DTexture(const PackedPixels& bitmap, const CopyRects& rects);
    // Comes before anything else that touches the frame buffer.
    bool PerformPendingOperations() override;

private:
    struct D3D11Upload {
        UploadLease<D3D11UploadBuffer> buffer;
        D3D11TextureMap mapping;
        std::vector<CopyRegion> copies;
    };

    // Not recorded before it is submitted: a command list that fails takes all its commands with it, and this way their
    // pixels are still at hand.
    struct D3D12Upload {
        UploadLease<D3D12UploadBuffer> buffer;
        std::vector<CopyRegion> copies;
    };

    bool IsBatching() const { return settings_.enableOptimizedBltCopy; }
    Option GetUploadOption() const;
    SIZE GetBufferSize(const CopyRects& rects) const;
    // Converts the bitmap into the buffer, and notes the copy from there.
    bool Gather(const char* function, const PackedPixels& bitmap, const CopyRects& rects, const MappedPixels& buffer,
                std::vector<CopyRegion>& copies) const;

    bool CopyBitmapOnD3D11UploadTexture(const PackedPixels& bitmap, const CopyRects& rects);
    std::optional<D3D11Upload> BeginD3D11Upload(SIZE size);
    bool PerformPendingD3D11Operations();

    bool CopyBitmapOnD3D12UploadTexture(const PackedPixels& bitmap, const CopyRects& rects);
    UploadLease<D3D12UploadBuffer> GetD3D12Buffer(SIZE size);
    bool PerformPendingD3D12Operations();
    bool RepeatOnD3D11(std::span<const D3D12Upload> uploads);

    std::optional<D3D11Upload> d3d11Upload_;
    std::vector<D3D12Upload> d3d12Uploads_;
};

}  // namespace tev::gfx

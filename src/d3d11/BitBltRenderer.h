#pragma once

#include <optional>
#include <vector>

#include "d3d11/CommandRenderer.h"
#include "gpu/upload/D3D11TextureMap.h"
#include "video/color/RgbToRgb.h"

namespace tev::gfx {

// Converts `sourceRect` of the bitmap into a mapped buffer of that format, with its top left at `point`.
HRESULT GfxD3D11LoadSurfaceFromMemory(const MappedPixels& destination, DXGI_FORMAT format, _QWPoint point,
                                      const PackedPixels& source, const RECT& sourceRect);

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
    // Converts the bitmap's part into the buffer, at `place`.
    bool Load(const char* function, const MappedPixels& buffer, _QWPoint place, const PackedPixels& bitmap,
              const RECT& part) const;
    // Converts it into a buffer that mirrors the surface, and notes the copy from there.
    bool Gather(const char* function, const MappedPixels& mirror, std::vector<CopyRegion>& copies,
                const PackedPixels& bitmap, const CopyRects& rects) const;

    bool UploadOnD3D11(const PackedPixels& bitmap, const CopyRects& rects);
    bool CopyBitmapOnD3D11UploadTexture(const PackedPixels& bitmap, const CopyRects& rects);
    bool CopyBitmapOnD3DTextureUsing3DEngine(const PackedPixels& bitmap, const CopyRects& rects);
    std::optional<D3D11Upload> BeginD3D11Upload(const char* function, uint32_t width, uint32_t height);
    bool EndD3D11Upload(D3D11Upload& upload, std::span<const CopyRegion> copies);
    bool PerformPendingD3D11Operations();

    bool UploadOnD3D12(const PackedPixels& bitmap, const CopyRects& rects);
    bool CopyBitmapOnD3D12UploadTexture(const PackedPixels& bitmap, const CopyRects& rects);
    bool CopyBitmapOnD3DTextureUsingCopyEngine(const PackedPixels& bitmap, const CopyRects& rects);
    // Appends to d3d12Uploads_.
    bool BeginD3D12Upload(const char* function, uint32_t width, uint32_t height);
    bool PerformPendingD3D12Operations();
    bool RepeatOnD3D11(std::span<const D3D12Upload> uploads);

    std::optional<D3D11Upload> d3d11Batch_;
    std::vector<D3D12Upload> d3d12Uploads_;
};

}  // namespace tev::gfx

/*
 * Copies the changed parts of a surface's frame buffer into memory of the caller. The surface
 * keeps the dirty rectangles; a copy clips them to the requested area, has the GPU copy their
 * bounding rectangle to a staging texture, maps it and copies the rows. Copying does not clear the
 * rectangles: that takes a separate call of ClearDirtyRects. Public operations run under the
 * renderer's lock.
 */
#include "d3d11/D3D11Bitmap.h"

#include <cstring>

#include "core/util/Edge.h"
#include "d3d11/D3D11Surface.h"

namespace tev::gfx {

D3D11Bitmap::D3D11Bitmap(D3D11Surface& surface, std::shared_ptr<D3DRenderResources> resources)
    : renderer_(surface.GetRenderer()), surface_(surface), resources_(std::move(resources)) {}

D3D11Bitmap::~D3D11Bitmap() {
    constexpr const char* kName = "tev::gfx::D3D11Bitmap::~D3D11Bitmap";
    LogInfo("%s :: d3d11 resource release from the fixed size resource.", kName);
    // Once the renderer is gone, nothing else uses the resources.
    if (Renderer::FromHost(&renderer_))
        renderer_.Locked(kName, [&] { std::exchange(resources_, nullptr)->ReleaseUploadBuffers(); });
}

void* D3D11Bitmap::Destroy(unsigned flags) {
    return DestroyObject(this, flags);
}

bool D3D11Bitmap::HasDirtyRects() {
    return renderer_.Locked(__func__, false, [&] { return !surface_.DirtyRects().empty(); });
}

void D3D11Bitmap::ClearDirtyRects() {
    renderer_.Locked(__func__, [&] { surface_.DirtyRects().clear(); });
}

bool D3D11Bitmap::CopyBitmap(_QWRect area, void* /*unused*/, void* destination, uint32_t pitch, uint8_t fullCopy) {
    constexpr const char* kName = "tev::gfx::D3D11Bitmap::CopyBitmap";
    return renderer_.Locked(kName, false, [&] {
        // The vectors of rectangles allocate and may throw; here that becomes a logged false.
        return GuardedCall(kName, "CopyBitmapImpl()", [&] {
            return CopyBitmapImpl(area, static_cast<uint8_t*>(destination), pitch, fullCopy != 0);
        });
    });
}

bool D3D11Bitmap::CopyBitmapImpl(RECT area, uint8_t* destination, uint32_t pitch, bool fullCopy) {
    const std::shared_ptr<D3D11Lvb> lvb = surface_.GetLvb();
    if (!lvb || !destination || lvb->GetDesc().Format == DXGI_FORMAT_R16G16B16A16_FLOAT) {
        TRACE_ERROR("no picture of 4 bytes per pixel, or no destination", destination);
        return false;
    }
    const RECT bounds = lvb->Bounds();
    // An empty area asks for the whole surface.
    if (IsRectEmptyZero(area))
        area = bounds;
    const RECT inside = Intersection(area, bounds);
    // The destination begins at the area's left edge even where that lies outside the surface, so
    // the row is measured from there and not from the clipped edge. With area.left at -10 and
    // inside.right at 100, a row needs 110 pixels. 64 bits keep a far-off left edge from
    // overflowing.
    if (!IsEmpty(inside) && (int64_t{inside.right} - area.left) * kUploadBytesPerPixel > pitch) {
        TRACE_ERROR("the pitch is too small for the area", area, pitch);
        return false;
    }
    // The whole surface replaces the list, and stays in it when a later step fails, so the next
    // copy still covers everything.
    if (firstCopy_ || fullCopy)
        surface_.DirtyRects() = {bounds};
    firstCopy_ = false;

    const std::optional<std::vector<RECT>> rects = FindCopyRects(*lvb, inside);
    // Nothing to copy is a success; only a failed query for the windows is not.
    if (!rects || rects->empty())
        return rects.has_value();
    // One staging texture serves all rectangles. The pixels between them are staged too, but not
    // written to the destination.
    const RECT staged = GetBoundingRect(*rects);
    const ComPtr<ID3D11Texture2D> staging = Stage(*lvb, staged);
    if (!staging)
        return false;
    const D3D11TextureMap mapping(lvb->GetImmediateContext(), staging.Get(), D3D11_MAP_READ,
                                  "tev::gfx::D3D11Bitmap::CopyBitmapImpl");
    if (!mapping.Pixels().data)
        return false;
    const MappedPixels image = {destination, pitch};
    for (const RECT& rect : *rects) {
        for (int32_t y = rect.top; y < rect.bottom; ++y) {
            // The two images have different origins. With area.left at 10, staged.left at 30 and
            // rect.left at 50, the row starts at column 40 of the destination and column 20 of the
            // staging texture. The pitches may differ as well, hence row by row.
            std::memcpy(image.At(int64_t{rect.left} - area.left, int64_t{y} - area.top),
                        mapping.Pixels().At(rect.left - staged.left, y - staged.top),
                        static_cast<size_t>(Width(rect)) * kUploadBytesPerPixel);
        }
    }
    return true;
}

std::optional<std::vector<RECT>> D3D11Bitmap::FindCopyRects(const D3D11Lvb& lvb, const RECT& area) const {
    const std::vector<RECT> dirty = IntersectRects(area, surface_.DirtyRects());
    // With a bypass, only what lies in one of the windows can be copied, so the dirty rectangles
    // are also clipped to each window.
    if (dirty.empty() || !lvb.IsLvbBypass())
        return dirty;
    const std::optional<std::vector<LvbRegion>> windows = lvb.GetSwapChains()->GetLvbRegion(area);
    if (!windows)
        return std::nullopt;
    std::vector<RECT> shown;
    for (const LvbRegion& window : *windows)
        std::ranges::copy(IntersectRects(window.rect, dirty), std::back_inserter(shown));
    return shown;
}

ComPtr<ID3D11Texture2D> D3D11Bitmap::Stage(D3D11Lvb& lvb, const RECT& rect) {
    // Drawing that is still pending has to go first, or the copy would miss it.
    if (!surface_.ExecutePendingGpuWork())
        return nullptr;
    UploadLease<D3D11UploadBuffer> buffer = resources_->GetD3D11UploadBuffer(Width(rect), Height(rect));
    if (!buffer) {
        LogError("%s :: could not find an unused buffer.", "CopyBitmapImpl");
        return nullptr;
    }
    // This reference keeps the texture alive for the caller after the lease has ended.
    ComPtr<ID3D11Texture2D> staging = buffer->resource;
    if (!lvb.CopyFromLvb(staging.Get(), rect, {}, CopyEngine::CommandExecuteOption::Execute))
        return nullptr;
    buffer.LeaveToGpu();
    // The fence hands the buffer back, and tells the queues that they may draw again. Without one, Map does the
    // waiting.
    return !lvb.IsFenceUsable() || SUCCEEDED(lvb.ExecuteAndWaitOperationQueue()) ? staging : nullptr;
}

}  // namespace tev::gfx

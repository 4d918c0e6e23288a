/*
 * Copies the pixels of the host's current bitmap into a Direct3D 9 surface through a system memory
 * surface that lives as long as the uploader. Create checks the bitmap, makes that surface and
 * registers the bitmap. Upload then clips the rectangles, brings the surface up to date if it has
 * memory of its own, and queues one copy for each rectangle. For a 32-bit bitmap the surface is
 * laid over the bitmap's own memory, so the upload has to outlast the reading; for a 24-bit one
 * the surface holds a widened copy.
 */
#include "present/devices/HostBitmapUploader.h"

#include "core/PixelFormats.h"
#include "core/Rect.h"
#include "core/host/Host.h"
#include "core/log/Report.h"
#include "gpu/Textures.h"
#include "video/color/RgbToRgb.h"

namespace tev::gfx {
namespace {

constexpr char kName[] = "tev::gfx::D3D9PresentDevice::UpdateLvbFromHDCImpl";
constexpr size_t kSurfaceBytesPerPixel = 4;

bool IsReadable(const HostBitmap* bitmap) {
    if (!bitmap)
        return Refuse("%s :: no attached d3d surface with HGDC.", kName);
    if (!bitmap->bits)
        return Refuse("%s :: bitmap does not have pBits, make sure bitmap is created with CreateDIBSection!.", kName);
    if (bitmap->colorspace != ColorspaceRgb24 && bitmap->colorspace != ColorspaceRgb32)
        return Refuse("%s :: color space %d is not supported.", kName, bitmap->colorspace);
    return true;
}

}  // namespace

std::unique_ptr<HostBitmapUploader> HostBitmapUploader::Create(IDirect3DDevice9& device) {
    auto uploader = std::make_unique<HostBitmapUploader>();
    // Held until the return, so the context is looked up, the bitmap checked and the reference
    // registered under one lock.
    const VornLock lock;
    const HGDC* const current = HostCurrentContext();
    HostBitmap* const bitmap = current ? current->bitmap : nullptr;
    if (!IsReadable(bitmap))
        return nullptr;

    // In Direct3D 9Ex a system memory texture can take the caller's memory through the shared
    // handle argument. That needs no row padding, which fits a 32-bit DIB: its rows are width * 4
    // bytes. A 24-bit bitmap passes null and the texture gets its own memory.
    HANDLE memory = bitmap->bits;
    ComPtr<IDirect3DTexture9> texture;
    if (Failed(kName,
               CreateCheckedTexture9(device, bitmap->width, bitmap->height, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8,
                                     D3DPOOL_SYSTEMMEM, &texture,
                                     bitmap->colorspace == ColorspaceRgb32 ? &memory : nullptr),
               "IDirect3DDevice9Ex::CreateTexture") ||
        Failed(kName, texture->GetSurfaceLevel(0, &uploader->systemSurface_), "IDirect3DTexture9::GetSurfaceLevel"))
        return nullptr;
    uploader->bitmap_.Register(bitmap);
    return uploader;
}

bool HostBitmapUploader::Upload(IDirect3DDevice9& device, IDirect3DSurface9& destination, std::span<const RECT> rects) {
    const GBitmapRef::Use use(bitmap_);
    const HostBitmap* const bitmap = use.Get();
    if (!bitmap)
        return false;
    // Clipped to the bitmap, because the edges are used below as offsets into its pixels.
    const std::vector<RECT> inside = IntersectRects(RectFromSize(bitmap->width, bitmap->height), rects);
    // GDI batches drawing calls, so without the flush the bits could still lack the latest
    // drawing.
    GdiFlush();
    const bool inPlace = bitmap->colorspace == ColorspaceRgb32;
    if (!inPlace && !Widen(*bitmap, inside))
        return false;

    // Declared after the bitmap's use, so it runs before that use ends, on the failing return in
    // the loop too.
    const ScopeExit wait([&] {
        if (inPlace)
            WaitUntilRead();
    });
    for (const RECT& rect : inside) {
        const POINT place = {rect.left, rect.top};
        if (const HRESULT result = device.UpdateSurface(systemSurface_.Get(), &rect, &destination, &place);
            FAILED(result)) {
            LogError("%s :: UpdateSurface failed. hResult x%x, region {%d, %d, %d, %d}.", kName, result, rect.left,
                     rect.right, rect.top, rect.bottom);
            return !Failed(kName, result, "IDirect3DDevice9Ex::UpdateSurface");
        }
    }
    return true;
}

bool HostBitmapUploader::Widen(const HostBitmap& bitmap, std::span<const RECT> rects) {
    D3DLOCKED_RECT locked = {};
    if (Failed(kName, systemSurface_->LockRect(&locked, nullptr, 0), "LPDIRECT3DSURFACE9::LockRect"))
        return false;
    // Runs when this method returns, so the surface is unlocked again before Upload hands it to
    // UpdateSurface.
    const ScopeExit unlock([&] { systemSurface_->UnlockRect(); });
    const auto pitch = static_cast<uint32_t>(DibPitch({bitmap.width, bitmap.height, bitmap.colorspace}));
    return std::ranges::all_of(rects, [&](const RECT& rect) {
        // The surface has the bitmap's coordinates at 4 bytes a pixel. With a pitch of 4096, left
        // 10 and top 20 give 20 * 4096 + 10 * 4 = 81960. The row product is taken in 64 bits.
        uint8_t* const first =
            static_cast<uint8_t*>(locked.pBits) + int64_t{rect.top} * locked.Pitch + rect.left * kSurfaceBytesPerPixel;
        return UnpackPixels({bitmap.bits, pitch, bitmap.colorspace}, rect,
                            {first, static_cast<uint32_t>(locked.Pitch), kOpaque});
    });
}

// UpdateSurface only queues its copy, and the host may free the bitmap as soon as the upload is over. A lock for
// writing waits for whatever still reads the surface.
void HostBitmapUploader::WaitUntilRead() {
    D3DLOCKED_RECT locked = {};
    if (!Failed(kName, systemSurface_->LockRect(&locked, nullptr, 0), "LPDIRECT3DSURFACE9::LockRect"))
        systemSurface_->UnlockRect();
}

}  // namespace tev::gfx

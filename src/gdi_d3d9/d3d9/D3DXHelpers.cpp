/*
 * Converts bitmap pixels on the CPU straight into a locked surface, and builds the diagonal
 * matrices for drawing. Arguments are checked before the lock is taken, and once it is held the
 * code runs through to the unlock whatever the conversion returns.
 */
#include "gdi_d3d9/d3d9/D3DXHelpers.h"

#include "core/PixelFormats.h"
#include "core/Rect.h"
#include "core/log/Report.h"
#include "video/color/RgbToRgb.h"

namespace tev::gfx {
namespace {

constexpr char kLoad[] = "GfxD3DXLoadSurfaceFromMemory";

HRESULT Fail(FormatFor<const char*> format) {
    LogError(format, static_cast<const char*>(kLoad));
    return E_FAIL;
}

// The 1 in the last corner leaves w as it is, so points are scaled and never moved.
D3DMATRIX Diagonal(float x, float y, float z) {
    D3DMATRIX matrix = {};
    matrix.m[0][0] = x;
    matrix.m[1][1] = y;
    matrix.m[2][2] = z;
    matrix.m[3][3] = 1;
    return matrix;
}

}  // namespace

HRESULT GfxD3DXLoadSurfaceFromMemory(IDirect3DSurface9* destination, const _QWPaletteEntry* destinationPalette,
                                     const RECT* destinationRect, const void* source, D3DFORMAT sourceFormat,
                                     uint32_t sourcePitch, const _QWPaletteEntry* sourcePalette, const RECT* sourceRect,
                                     D3DCOLOR colorKey) {
    if (!destination || !source || !sourceRect)
        return Fail("%s :: Dest surface or SrcMemory is NULL.");
    if (destinationPalette)
        return Fail("%s :: GfxD3DXLoadSurfaceFromMemory does not support destination Palette.");
    // Only the top byte may be set: 0xFF000000 passes, 0xFF00FF00 is refused.
    if (colorKey & 0x00FFFFFF)
        return Fail("%s :: Does not support color key. only alpha is supported in color key");
    if (sourceFormat == D3DFMT_P8 && !sourcePalette)
        return Fail("%s :: source Palette is nullptr.");

    D3DSURFACE_DESC desc = {};
    if (const HRESULT result = destination->GetDesc(&desc); Failed(kLoad, result, "pDestSurface::GetDesc"))
        return result;
    // Counted in bytes, as its use for bytesPerPixel below shows, so less than 3 rules out
    // surfaces of 8 and 16 bits.
    const uint32_t destinationBytes = D3DFormatToBPP(desc.Format);
    if (D3DFormatToBPP(sourceFormat) == 0 || destinationBytes < 3)
        return Fail("%s :: ColorConvertRgbToRgb failed");

    // Not every driver refuses to lock a rectangle outside the surface.
    const RECT bounds = RectFromSize(desc.Width, desc.Height);
    const RECT area = destinationRect ? *destinationRect : bounds;
    if (IsEmpty(area) || !RectContainsRect(bounds, area))
        return Reported(kLoad, D3DERR_INVALIDCALL, "pDestSurface::LockRect");
    D3DLOCKED_RECT locked = {};
    // The flag leaves the dirty region alone, so a caller has to name the rectangle when sending
    // the pixels on, as MirroredTexture::Load does through UpdateSurface. The returned pointer is
    // already at the corner of the area, so the target needs no offset.
    if (const HRESULT result = destination->LockRect(&locked, &area, D3DLOCK_NO_DIRTY_UPDATE);
        Failed(kLoad, result, "pDestSurface::LockRect"))
        return result;

    // The smaller size wins on each axis: a source 100 wide going into an area 60 wide gives its
    // leftmost 60 columns.
    const RECT fitting =
        RectFromPositionSize(sourceRect->left, sourceRect->top, std::min(Width(*sourceRect), Width(area)),
                             std::min(Height(*sourceRect), Height(area)));
    UnpackTarget target = {.pixels = static_cast<uint8_t*>(locked.pBits),
                           .pitch = static_cast<uint32_t>(locked.Pitch),
                           .bytesPerPixel = destinationBytes};
    // A key of 0 means none and leaves the target's default; 0xFF000000 gives a fourth byte of
    // 255.
    if (colorKey != 0)
        target.fourthByte = static_cast<uint8_t>(colorKey >> 24);
    const HRESULT converted =
        UnpackPixels({source, sourcePitch, D3DFormatToColorSpace(sourceFormat), sourcePalette}, fitting, target)
            ? S_OK
            : Fail("%s :: ColorConvertRgbToRgb failed");
    const HRESULT unlocked = destination->UnlockRect();
    // A failed unlock takes precedence over the result of the conversion.
    return FAILED(unlocked) ? unlocked : converted;
}

D3DMATRIX MatrixIdentity() {
    return Diagonal(1, 1, 1);
}

D3DMATRIX MatrixOrthoProjection(float width, float height, float nearZ, float farZ) {
    TRACE_INFO("orthographic projection", width, height, nearZ, farZ);
    // With a width of 800, x = 400 becomes 1 and x = -400 becomes -1, the two edges of clip space.
    // Width, height and the distance between the depths are divisors and must not be zero.
    return Diagonal(2 / width, 2 / height, 1 / (farZ - nearZ));
}

}  // namespace tev::gfx

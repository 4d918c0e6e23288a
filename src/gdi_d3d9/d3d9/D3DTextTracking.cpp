/*
 * Text is converted in the picture's copy in system memory, sent from there to a layer texture of
 * its own, and brought onto the picture at Render. In tile mode the base class keeps the list of
 * places and does the rendering; in compose mode a compositor blends the layer instead. A box
 * around everything drawn so far limits both clearing and the marking of stale pixels. Initialize
 * has to succeed before text can be drawn, as it creates the layer.
 */
#include "gdi_d3d9/d3d9/D3DTextTracking.h"

#include "core/PixelFormats.h"
#include "core/log/Report.h"
#include "gdi_d3d9/d3d9/D3DRenderer.h"

namespace tev::gfx {
namespace {

constexpr D3DCOLOR kOpaque = 0xFF000000;

TextResult DoneIf(bool succeeded) {
    return succeeded ? TextResult::Done : TextResult::DrawingFailed;
}

}  // namespace

TextResult D3DTextTracking::Initialize(uint32_t width, uint32_t height) {
    TextTracking::Initialize(width, height);
    return DoneIf(CreateResource(width, height));
}

bool D3DTextTracking::CreateResource(uint32_t width, uint32_t height) {
    constexpr char kName[] = "tev::gfx::D3DTextTracking::CreateResource";
    // Reset before anything can fail, so that after a failure ClearTextArea finds no layer and
    // Render in compose mode finds no compositor, and both report it.
    compositor_.reset();
    llt_ = {};
    inked_ = {};

    D3D9Texture llt = WithSurface(kName, CreateGpuTexture(kName, device_, width, height));
    if (!llt)
        return false;
    // A new render target has undefined contents, while an empty inked_ promises that the layer is
    // transparent everywhere.
    if (!D3DRenderer::ClearRenderTarget(device_, *llt.surface.Get()))
        return Refuse("%s :: ClearRenderTarget failed for LLT render target", kName);
    llt_ = std::move(llt);
    if (mode_ == Mode::Compose)
        compositor_ = D3DCompositor::Create(device_, picture_.Gpu());
    return mode_ == Mode::Tiles || compositor_;
}

TextResult D3DTextTracking::DrawText(const RECT& place, const _QWBitmapInfo& info, const void* bits, uint32_t size) {
    constexpr char kName[] = "tev::gfx::D3DTextTracking::DrawTextA";
    if (!IsOnSurface(place) || size == 0 || size > INT32_MAX)
        return TextResult::Refused;
    const bool hasAlpha = info.colorspace == ColorspaceRgb32;
    if (!hasAlpha && info.colorspace != ColorspaceRgb24)
        return DoneIf(Refuse("%s :: un-supported color space. colorSpace = %d", kName, info.colorspace));
    const uint32_t pitch = size / info.height;
    // The pitch is worked out from the size: 40000 bytes in 100 rows give 400, just enough for 100
    // pixels of 32 bits. The 64-bit product keeps a huge width from wrapping round and passing.
    if (pitch < uint64_t{info.width} * BitsPerPixel(info.colorspace) / 8)
        return TextResult::Refused;

    // Pixels of 24 bits carry no alpha, so the key makes them opaque; without it they could vanish
    // when the layer is blended.
    const MirroredTexture::Pixels pixels = {.bits = bits,
                                            .format = hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_R8G8B8,
                                            .pitch = pitch,
                                            .colorKey = hasAlpha ? 0 : kOpaque};
    if (!D3DRenderer::RenderToTexture(device_, llt_, picture_, {RectFromSize(Width(place), Height(place)), place},
                                      pixels))
        return DoneIf(Refuse("%s :: RenderToTexture for LLT texture failed.", kName));
    // While nothing is inked the place stands in twice, so that the empty rectangle at the origin
    // cannot stretch the box. The box only grows until the resources are created again.
    const RECT both[] = {IsEmpty(inked_) ? place : inked_, place};
    inked_ = GetBoundingRect(both);
    if (mode_ == Mode::Tiles)
        AddTile({.place = place});
    return TextResult::Done;
}

TextResult D3DTextTracking::DeleteText(const RECT& place) {
    // With tiles, the base class has to drop its own first; if it does not, the layer keeps its
    // pixels for the tiles that remain.
    return DoneIf((mode_ == Mode::Compose || TextTracking::DeleteText(place) == TextResult::Done) &&
                  ClearTextArea(place));
}

bool D3DTextTracking::ClearTextArea(const RECT& area) {
    if (!llt_)
        return false;
    // Outside the inked box there is nothing to erase, so an empty overlap counts as success
    // without a call to the device.
    const RECT inked = Intersection(area, inked_);
    return IsEmpty(inked) || D3DRenderer::ClearRenderTarget(device_, *llt_.surface.Get(), &inked) ||
           Refuse("%s :: ClearRenderTarget for LLT surface failed.", "tev::gfx::D3DTextTracking::DeleteText");
}

TextResult D3DTextTracking::Render() {
    if (mode_ == Mode::Tiles)
        return TextTracking::Render();
    FreeBlocks();
    // Composing changes the picture on the GPU alone, so the copy in system memory falls behind
    // wherever there may be text.
    picture_.MarkStale(inked_);
    return DoneIf(compositor_ && compositor_->Compose(llt_.texture.Get(), D3DCompositor::Composition::LltToLvb));
}

}  // namespace tev::gfx

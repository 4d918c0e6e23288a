// What the tests of the GDI and Direct3D 9 surfaces share.
#pragma once

#include "tests/support/Session.h"
#include "video/SysDecodeBuffer.h"

namespace test {

constexpr _QWDrawHint kVideoHint = {CodecDefault, _QWDrawHint::kCodecApplies};
constexpr _QWDrawHint kStillHint = {static_cast<_Codec>(8), _QWDrawHint::kCodecApplies};

// Under protocol profile 1 the Direct3D 9 renderer draws everything by GDI.
inline SessionOptions DrawingByGdi(SessionOptions options) {
    // A configure callback already in the options is replaced here, so a test that needs its own
    // as well must set it after this call and call SetHwRendering from there.
    options.profile = 1;
    options.configure = [](tev::gfx::VistrelContext& context) { context.SetHwRendering(true); };
    return options;
}

inline bool RenderImage(tev::gfx::GfxSurface& surface, const Image& image, _QWPoint at, const _QWDrawHint* hint) {
    // The buffer is a local built on the image's pixels and ends with this call, so a surface must
    // not hold on to its address after Render returns.
    tev::gfx::SysDecodeBuffer buffer(image.Info(), image.pixels.data(), image.Pitch());
    const _QWPoint origin = {};
    return surface.Render(&at, &origin, image.width, image.height, &buffer, hint);
}

inline bool BlitSurface(tev::gfx::GfxSurface& to, _QWPoint at, tev::gfx::GfxSurface& from, const RECT& rect,
                        _QWInvalidSource* report = nullptr) {
    using tev::gfx::BitBltFlags;
    return to.CmdBitBlt(&rect, nullptr, at, BitBltFlags::kSourceRect | BitBltFlags::kSourceSurface, &from, nullptr,
                        nullptr, 0, kSourceCopy, report, nullptr);
}

inline bool Scroll(tev::gfx::GfxSurface& surface, const RECT& from, _QWPoint to, uint8_t rop3 = kSourceCopy,
                   _QWInvalidSource* report = nullptr) {
    // The right and bottom edges are exclusive: {10, 5, 30, 25} gives the source point (10, 5) and
    // an extent of 20 by 20.
    const _QWPoint source = {from.left, from.top};
    return surface.CmdSrcToSrcBitBlt(&to, &source, from.right - from.left, from.bottom - from.top, rop3, report,
                                     nullptr);
}

inline bool DrawLine(tev::gfx::GfxSurface& surface, const _QWPathLine& line, Pixel color) {
    // The path only points at the caller's line, which must therefore outlive the call.
    _QWPath path = {.flags = _QWPath::kKindLines | _QWPath::kNewPenColor,
                    .penColor = ColorOf(color),
                    .start = line.from,
                    .count = 1,
                    .lines = &line};
    return surface.CmdDrawPath(&path);
}

inline Image Opaque(Image image) {
    // Only the alpha byte changes, 0x00123456 becoming 0xFF123456, and the caller's image stays as
    // it was because the parameter is a copy.
    for (Pixel& pixel : image.pixels)
        pixel |= 0xFF000000;
    return image;
}

inline int32_t TrackText(tev::gfx::GfxSurface& surface, const Image& text, uint32_t x, uint32_t y) {
    const _QWBitmapInfo info = text.Info();
    return surface.TextTrackingDrawText(x, y, &info, text.pixels.data(), text.Pitch() * text.height);
}

}  // namespace test

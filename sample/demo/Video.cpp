/*
 * Prepares a loop of encoded frames up front, so that showing one takes just a decode and a render
 * onto the surface. The surface is held by reference and must outlive the video.
 */
#include "sample/demo/Video.h"

#include "sample/demo/Artwork.h"
#include "sample/demo/Canvas.h"

namespace demo {
namespace {

constexpr int kLoopFrames = 90;
constexpr float kUnscaled = 1;

}  // namespace

Video::Video(tev::gfx::GfxRenderer& renderer, tev::gfx::GfxSurface& surface, const RECT& region)
    : surface_(surface),
      region_(region),
      decoder_(renderer.CreateDecoder(CodecDefault, ColorspaceYuv420, &region, kUnscaled, nullptr,
                                      renderer.GetGfxContext()->IsHwDecodingEnabled(), &surface)) {
    Require(decoder_ != nullptr, "CreateDecoder");
    for (int i = 0; i < kLoopFrames; ++i) {
        // The phase runs from 0 to 89/90 and never reaches 1, so the loop closes without showing
        // its first picture twice.
        const Image image = LavaLamp(region.right - region.left, region.bottom - region.top, 1.0 * i / kLoopFrames);
        frames_.push_back(kelvor::Frame::FromRgb(ColorspaceYuv420, image.width, image.height, image.pixels));
    }
}

void Video::ShowNextFrame() {
    // The counter only grows and the remainder wraps it: the 91st call shows frame 0 again.
    const kelvor::Frame& frame = frames_[shown_++ % frames_.size()];
    bool decoded = false;
    tev::gfx::IDecodeBuffer* picture =
        decoder_->Decode(frame.Bitstream(), frame.Size(), kUnscaled, this, 0, true, &decoded);
    Require(picture && decoded, "Decode");

    const _QWPoint destination = {region_.left, region_.top};
    const _QWPoint source = {};
    const _QWDrawHint hint = {CodecDefault, _QWDrawHint::kCodecApplies};
    Require(surface_.Render(&destination, &source, frame.Width(), frame.Height(), picture, &hint), "Render");
}

}  // namespace demo

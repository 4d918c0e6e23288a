// A session with the stand-in decoder library, and videos to play in it.
#pragma once

#include "tests/robustness/Renderers.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Video.h"

namespace test {

constexpr RECT kOddPlace = RectAt(21, 31, 101, 75);
constexpr RECT kCorner = {256, 192, 320, 240};

struct Video {
    Video(Session& session, const RECT& where, bool hardware = true, _Colorspace source = ColorspaceYuv420,
          tev::gfx::GfxSurface* target = nullptr)
        : surface(target ? *target : session.Primary()),
          place(where),
          format(source),
          decoder(session.Renderer().CreateDecoder(CodecDefault, source, &where, 1, nullptr, hardware, &surface)) {}

    // Decodes and renders a frame, and pastes what it should look like into the picture.
    bool Play(uint32_t seed, Image& picture) const {
        const kelvor::Frame frame = NoiseFrame(format, place, seed);
        picture.Paste(ImageOf(frame), place.left, place.top);
        tev::gfx::IDecodeBuffer* const buffer = decoder ? Decode(*decoder, frame) : nullptr;
        const _QWPoint at = {place.left, place.top};
        const _QWPoint origin = {};
        return buffer && surface.Render(&at, &origin, frame.Width(), frame.Height(), buffer, nullptr);
    }

    tev::gfx::GfxSurface& surface;
    RECT place;
    _Colorspace format;
    sample::Owned<tev::gfx::GfxDecoder> decoder;
};

class Playback : public testing::TestWithParam<Configuration> {
protected:
    Session& Start(std::vector<std::string> companions = {sample::kDecoderLibrary},
                   std::vector<MonitorRects> monitors = {}) {
        SessionOptions options = GetParam().options;
        options.companions = std::move(companions);
        options.monitors = std::move(monitors);
        session_.emplace(options);
        EXPECT_TRUE(DrawImage(session_->Primary(), picture_, 0, 0));
        EXPECT_EQ(session_->EndFrame(), RenderResult::Done);
        return *session_;
    }

    testing::AssertionResult FrameShows() {
        EXPECT_EQ(session_->EndFrame(), RenderResult::Done);
        return ScreenShows(picture_, {}, kVideoTolerance);
    }

    bool IsGdi() const {
        const RendererType type = GetParam().options.renderer;
        return type == RendererType::Gdi || type == RendererType::GdiHybrid;
    }

    const std::shared_ptr<void> environment_ = GetParam().environment();
    LogCapture log_;
    std::optional<Session> session_;
    Image picture_ = Noise(320, 240, 1);
};

inline const Configuration kD3D9Bypass =
    renderers::Make("D3D9Bypass", {.renderer = RendererType::D3D9Hybrid, .profile = 2}, StreamProfile::D3D9());

}  // namespace test

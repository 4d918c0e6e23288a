#pragma once

#include <functional>
#include <map>

#include "tests/support/stream/Commands.h"
#include "tests/support/stream/StreamProfile.h"

namespace test {

// What one surface should hold, worked out pixel by pixel in the plainest way. It shares no code with GDI or the DLL.
class ModelSurface {
public:
    ModelSurface(SIZE size, const StreamProfile& profile, const std::vector<ModelSurface>& all)
        : picture(size.cx, size.cy), profile_(profile), all_(all) {}

    void operator()(const command::SetPalette& c);
    void operator()(const command::SetClip& c);
    void operator()(const command::SetSolidBrush& c);
    void operator()(const command::SetPatternBrush& c);
    void operator()(const command::SetTextStyle& c);
    void operator()(const command::Fill& c);
    void operator()(const command::Scroll& c);
    void operator()(const command::BlitBitmap& c);
    void operator()(const command::BlitSurface& c);
    void operator()(const command::BlitBrush& c);
    void operator()(const command::RenderPicture& c);
    void operator()(const command::Text& c);
    void operator()(const command::Lines& c);
    void operator()(const command::Strokes& c);
    void operator()(const command::Gradient& c);
    void operator()(const command::Video& c);

    sample::Image picture;  // the fourth byte is the alpha that a blend would use

private:
    using Pixel = sample::Pixel;

    Pixel Resolve(_QWColor color) const;
    Pixel PixelAt(const command::Bits& bits, int x, int y) const;
    sample::Image Unpack(const command::Bits& bits) const;
    Pixel BrushAt(int x, int y) const;
    bool Clips(uint8_t rop3) const;

    // Gives each visible pixel of the rectangle the value that `next` works out from its place and its old value.
    void Paint(const RECT& rect, bool clipped, const std::function<Pixel(int x, int y, Pixel old)>& next);
    using Mix = std::function<Pixel(int x, int y, Pixel source, Pixel old)>;
    void Transfer(const sample::Image& source, const RECT& from, POINT to, bool clipped, const Mix& mix);
    void Blit(const sample::Image& source, const RECT& from, POINT to, uint8_t rop3, bool clipped);
    void TakePen(const command::Pen& pen);
    void DrawLine(POINT from, POINT to);

    const StreamProfile& profile_;
    const std::vector<ModelSurface>& all_;
    std::array<Pixel, 256> palette_{};
    std::vector<RECT> clip_;
    std::map<std::pair<int, int>, Pixel> saved_;  // what lies beneath the blits that saved it
    bool saving_ = false;
    _QWColor brushColor_{};
    std::optional<sample::Image> pattern_;
    POINT patternOrigin_{};
    _QWColor fillColor_{};
    bool opaqueText_ = false;
    _QWColor textColor_{};
    _QWColor textBackground_{};
    _QWColor penColor_{};
    int mixMode_ = R2_COPYPEN;
};

// Surfaces by id, black at first.
class Model {
public:
    Model(const StreamProfile& profile, const std::vector<SIZE>& sizes) : profile_(profile) {
        for (const SIZE size : sizes)
            surfaces_.emplace_back(size, profile_, surfaces_);
    }

    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    void Apply(const command::Command& command) { std::visit(surfaces_[command.surface], command.action); }
    const sample::Image& Picture(uint32_t id) const { return surfaces_[id].picture; }

private:
    StreamProfile profile_;
    std::vector<ModelSurface> surfaces_;
};

}  // namespace test

// The stand-in's bitstream. It is no codec: a header, then the Y, Cb and Cr planes as they are.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "vistrel/Types.h"

namespace kelvor {

struct Yuv {
    uint8_t y;
    uint8_t cb;
    uint8_t cr;
};

// BT.601, studio range, to 0x00RRGGBB.
inline uint32_t ToRgb(Yuv color) {
    const auto channel = [](double value) { return static_cast<uint32_t>(std::clamp(value, 0.0, 255.0) + 0.5); };
    const double luma = 1.164 * (color.y - 16);
    const int cb = color.cb - 128;
    const int cr = color.cr - 128;
    return channel(luma + 1.596 * cr) << 16 | channel(luma - 0.813 * cr - 0.392 * cb) << 8 | channel(luma + 2.017 * cb);
}

inline Yuv ToYuv(uint32_t rgb) {
    const uint8_t red = rgb >> 16, green = rgb >> 8, blue = rgb;
    return {static_cast<uint8_t>(16.5 + 0.257 * red + 0.504 * green + 0.098 * blue),
            static_cast<uint8_t>(128.5 - 0.148 * red - 0.291 * green + 0.439 * blue),
            static_cast<uint8_t>(128.5 + 0.439 * red - 0.368 * green - 0.071 * blue)};
}

// A picture of 8-bit samples; Colorspace10Bit is laid out as 4:4:4. As in a real decoder, the planes are padded to even
// sizes.
class Frame {
public:
    Frame(_Colorspace format, uint32_t width, uint32_t height) : header_{kMagic, format, width, height} {
        bytes_.resize(PlaneOffset(3));
        std::memcpy(bytes_.data(), &header_, sizeof(header_));
    }

    // From 0x00RRGGBB pixels, row after row.
    static Frame FromRgb(_Colorspace format, uint32_t width, uint32_t height, std::span<const uint32_t> pixels) {
        Frame frame(format, width, height);
        for (size_t index = 0; index < pixels.size(); ++index)
            frame.Set(index % width, index / width, ToYuv(pixels[index]));
        return frame;
    }

    static std::optional<Frame> Parse(std::span<const uint8_t> bitstream) {
        Frame frame;
        if (bitstream.size() < sizeof(Header))
            return std::nullopt;
        std::memcpy(&frame.header_, bitstream.data(), sizeof(Header));
        if (frame.header_.magic != kMagic || std::max(frame.Width(), frame.Height()) > kLargestSide ||
            bitstream.size() != frame.PlaneOffset(3))
            return std::nullopt;
        frame.bytes_.assign(bitstream.begin(), bitstream.end());
        return frame;
    }

    const uint8_t* Bitstream() const { return bytes_.data(); }
    uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
    _Colorspace Format() const { return header_.format; }
    uint32_t Width() const { return header_.width; }
    uint32_t Height() const { return header_.height; }
    const uint8_t* Plane(int plane) const { return bytes_.data() + PlaneOffset(plane); }
    int32_t Step(int plane) const { return (Width() + Width() % 2) / Columns(plane); }

    // Of the pixels that share their chroma, the last one set decides.
    void Set(uint32_t x, uint32_t y, Yuv color) {
        bytes_[Offset(0, x, y)] = color.y;
        bytes_[Offset(1, x, y)] = color.cb;
        bytes_[Offset(2, x, y)] = color.cr;
    }

    // What should be seen, to within 1: pixels whose bytes are B, G, R, 0, or R, G, B, 0 for ColorspaceYuv444Rgb.
    std::vector<uint32_t> Pixels() const {
        std::vector<uint32_t> pixels;
        for (uint32_t y = 0; y < Height(); ++y) {
            for (uint32_t x = 0; x < Width(); ++x) {
                const uint32_t rgb = ToRgb({bytes_[Offset(0, x, y)], bytes_[Offset(1, x, y)], bytes_[Offset(2, x, y)]});
                pixels.push_back(Format() == ColorspaceYuv444Rgb ? __builtin_bswap32(rgb) >> 8 : rgb);
            }
        }
        return pixels;
    }

private:
    static constexpr uint32_t kMagic = 0x20565559;  // "YUV "
    static constexpr uint32_t kLargestSide = 16384;

    struct Header {
        uint32_t magic;
        _Colorspace format;
        uint32_t width;
        uint32_t height;
    };

    Frame() = default;

    // The pixels that share a sample.
    uint32_t Columns(int plane) const {
        return plane > 0 && (Format() == ColorspaceYuv420 || Format() == ColorspaceYuv422) ? 2 : 1;
    }
    uint32_t Rows(int plane) const { return plane > 0 && Format() == ColorspaceYuv420 ? 2 : 1; }

    size_t PlaneOffset(int plane) const {
        size_t offset = sizeof(Header);
        for (int before = 0; before < plane; ++before)
            offset += static_cast<size_t>(Step(before)) * ((Height() + Height() % 2) / Rows(before));
        return offset;
    }

    size_t Offset(int plane, size_t x, size_t y) const {
        return PlaneOffset(plane) + y / Rows(plane) * Step(plane) + x / Columns(plane);
    }

    Header header_ = {};
    std::vector<uint8_t> bytes_;
};

}  // namespace kelvor

// What a hostile server could make a host pass on. This header also builds where there is no Windows.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <list>
#include <random>
#include <sstream>
#include <utility>

#include "tests/support/GuardedBuffer.h"
#include "tests/support/Printers.h"

namespace test {

// VISTREL_SEED chooses other input than the usual, and VISTREL_ROUNDS_FACTOR makes the runs longer.
inline uint32_t HostileSeed() {
    const char* const seed = std::getenv("VISTREL_SEED");
    return seed ? std::atoi(seed) : 1;
}

inline int HostileRounds(int usual) {
    const char* const factor = std::getenv("VISTREL_ROUNDS_FACTOR");
    return usual * (factor ? std::atoi(factor) : 1);
}

// Most values are harmless, so that a call with one or two that are not gets past the first check. The host itself is
// taken to be honest: each buffer is as long as its record says, and ends at a guard page.
class HostileInput {
public:
    static constexpr int32_t kLargestRealSide = 700;

    struct Bitmap {
        _QWBitmapInfo info;
        uint32_t pitch;
        const uint8_t* bits;
        uint32_t size;
    };

    // Harmless coordinates lie in and around a picture of this size.
    HostileInput(uint32_t seed, int32_t width, int32_t height) : random_(seed), width_(width), height_(height) {}

    uint32_t Bits() { return random_(); }
    uint8_t Byte() { return static_cast<uint8_t>(Bits()); }
    bool OneIn(uint32_t n) { return Bits() % n == 0; }
    int32_t Between(int32_t lowest, int32_t highest) { return lowest + int32_t(Bits() % (highest - lowest + 1)); }

    template <class T>
    T OneOf(std::initializer_list<T> choices) {
        return choices.begin()[Bits() % choices.size()];
    }

    // At or near the end of some range. Multiplied by a pixel's size, several of these wrap to something small.
    uint32_t Extreme() {
        const uint32_t end = OneOf<uint32_t>({0, 0, 1u << 15, 1u << 16, 1u << 27, 1u << 29, 1u << 30, 1u << 31,
                                              1u << 31, 1u << 31, 3u << 30, UINT32_MAX / 3, 0xFFFF8000});
        return end + (OneIn(3) ? Between(-width_, width_) : Between(-1, 1));
    }

    int32_t Coordinate(int32_t side) {
        if (OneIn(8))
            return static_cast<int32_t>(Extreme());
        return OneIn(5) ? OneOf({0, side}) + Between(-1, 1) : Between(-side / 8, side * 7 / 8);
    }

    uint32_t Extent(int32_t side) { return OneIn(7) ? Extreme() : Between(0, OneIn(3) ? side + 9 : side / 3); }
    uint32_t Width() { return Note(Extent(width_)); }
    uint32_t Height() { return Note(Extent(height_)); }

    _QWPoint Point() { return {Note(Coordinate(width_)), Note(Coordinate(height_))}; }

    RECT Rect() {
        const int32_t left = Coordinate(width_), top = Coordinate(height_);
        const auto farEdge = [&](uint32_t first, int32_t side) {
            return OneIn(8) ? Coordinate(side) : static_cast<int32_t>(first + Extent(side));
        };
        return Note(RECT{left, top, farEdge(left, width_), farEdge(top, height_)});
    }

    // For what is to be allocated: small or absurd, since a size in between would merely use up memory.
    uint32_t Side() {
        constexpr uint32_t kSmallestAbsurdSide = 1 << 26;
        const uint32_t side = OneIn(4) ? Extreme() : Between(0, kLargestRealSide);
        return Note(side < kSmallestAbsurdSide ? side % (kLargestRealSide + 1) : side);
    }

    RECT Place() {
        const _QWPoint at = Point();
        return {at.x, at.y, static_cast<int32_t>(at.x + Side()), static_cast<int32_t>(at.y + Side())};
    }

    _QWColor Color() { return {Byte(), Byte(), Byte(), _QWColorKind(OneOf<uint8_t>({1, 1, 1, 3, Byte()}))}; }

    _Colorspace Colorspace() {
        return _Colorspace(Note(OneIn(6) ? OneOf({Bits() % 16, Extreme()}) : OneOf({1u, 4u, 6u, 7u, 8u, 8u, 9u})));
    }

    // A pitch of 0 stands for rows padded to four bytes.
    Bitmap MakeBitmap(bool withPitch) {
        constexpr uint64_t kMostBytes = 1 << 18;
        constexpr uint64_t kBitsPerPixel[] = {0, 1, 0, 0, 8, 0, 16, 24, 32, 16};
        _QWBitmapInfo info = {.width = Extent(width_), .height = Extent(height_), .colorspace = Colorspace()};
        info.flags = Byte();
        info.colorTable = Array<_QWColor>(2, [&] { return Color(); });
        const uint64_t depth = info.colorspace < std::size(kBitsPerPixel) ? kBitsPerPixel[info.colorspace] : 0;
        const uint64_t natural = (info.width * depth + 31) / 32 * 4;
        uint32_t pitch = withPitch ? static_cast<uint32_t>(natural) : 0;
        if (withPitch && OneIn(3))
            pitch = OneOf<uint32_t>({0, Extreme(), pitch + Between(-5, 5), pitch + Between(0, 99), pitch / 2});

        const uint64_t step = pitch != 0 ? pitch : natural;
        const uint64_t lastRow = std::min(step, natural);
        if (lastRow > kMostBytes)
            info.height = 0;
        else if (step > 0)
            info.height = std::min<uint64_t>(info.height, kMostBytes / step + 1);
        const size_t size = info.height > 0 ? step * (info.height - 1) + lastRow : 0;
        Note(info.width, 'x', info.height, "pitch", pitch);
        return {info, pitch, Noise(size), static_cast<uint32_t>(size)};
    }

    _QWTextOut Text() {
        _QWTextOut text = {.box = Rect(), .glyphCount = Between(0, 4)};
        const auto about = [&](uint32_t base, int32_t reach) {
            return static_cast<int32_t>(OneIn(30) ? Extreme() : base + Between(0, reach));
        };
        text.pen = {about(text.box.left, 3), about(text.box.top, 3)};
        text.glyphs = Array<_QWGlyph>(text.glyphCount, [&] {
            _QWGlyph glyph = {.heightMinusOne = uint32_t(about(0, 12)), .widthMinusOne = uint32_t(about(0, 20))};
            glyph.offset = {about(0, 9), about(0, 9)};
            glyph.advance = {about(-4, 6), about(0, 2)};
            // In 32 bits, as a careless reader would work it out.
            const uint32_t needed = (glyph.widthMinusOne + 8) / 8 * (glyph.heightMinusOne + 1);
            glyph.byteCount = std::min(needed - OneIn(20), 4096u);
            glyph.bits = Noise(glyph.byteCount);
            return glyph;
        });
        if (OneIn(30))
            text.glyphCount = OneOf({-1, INT32_MIN});
        return text;
    }

    _QWPath Path() {
        const uint8_t kind = OneIn(10) ? Byte() : Between(0, 1);
        _QWPath path = {.flags = uint8_t((Byte() & ~_QWPath::kKindMask) | kind), .penColor = Color()};
        path.mixModeIndex = Byte();
        path.start = Point();
        path.count = Between(0, 4);
        const auto step = [&] { return _QWPathStep{uint8_t(Byte() & (OneIn(3) ? 0xC0 : 0xFF)), {}, Width()}; };
        if ((path.flags & _QWPath::kKindMask) == _QWPath::kKindLines) {
            path.lines = Array<_QWPathLine>(path.count, [&] { return _QWPathLine{Point(), Point()}; });
        } else {
            path.segments = Array<_QWPathSegment>(path.count, [&] {
                const uint32_t steps = Between(0, 3);
                return _QWPathSegment{Byte(), {}, steps, Array<_QWPathStep>(steps, step)};
            });
        }
        if (OneIn(30))
            path.count = OneOf({1u << 31, UINT32_MAX});
        return path;
    }

    // What these three give lasts until ReleaseBuffers, and is now and then null.
    template <class T>
    T* Array(size_t count, auto make) {
        if (OneIn(40))
            return Note("null"), nullptr;
        auto* const items = reinterpret_cast<T*>(buffers_.emplace_back(count * sizeof(T)).data());
        std::generate_n(items, count, make);
        return items;
    }

    template <class T>
    T* Lend(const T& record) {
        return Array<T>(1, [&] { return record; });
    }

    uint8_t* Noise(size_t size) {
        return Array<uint8_t>(size, [state = Bits()]() mutable { return (state = state * 69069 + 1) >> 24; });
    }

    void ReleaseBuffers() { buffers_.clear(); }

    // The journal, for the message of a failed check.
    template <class T>
    T Note(T first, const auto&... more) {
        journal_ << ' ' << first;
        ((journal_ << ' ' << more), ...);
        return first;
    }

    std::string TakeJournal() { return std::exchange(journal_, {}).str(); }

private:
    std::mt19937 random_;
    int32_t width_;
    int32_t height_;
    std::list<GuardedBuffer> buffers_;
    std::ostringstream journal_;
};

}  // namespace test

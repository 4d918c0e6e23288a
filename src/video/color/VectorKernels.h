// The vector kernels, written once for every vector width. Each instruction set's file includes this inside the region
// that gives its functions their target, after Kernels.h, and supplies the operations as `Ops`.
//
// A block is as many pixels as a vector has bytes. Vectors are made of 16-byte lanes, within which the interleaving
// operations work; the samples are dealt round the lanes as they are loaded, so that the pixels come out in order.
#pragma once

#include "video/color/Kernels.h"

namespace tev::gfx {

// For each byte of a vector, the byte that it is taken from.
template <size_t Size>
consteval std::array<uint8_t, Size> MakeOrder(size_t (*sourceOf)(size_t byte)) {
    std::array<uint8_t, Size> order = {};
    for (size_t byte = 0; byte < Size; ++byte)
        order[byte] = static_cast<uint8_t>(sourceOf(byte));
    return order;
}

template <class Ops>
class VectorKernels {
public:
    static constexpr Kernels Table(const char* name, const Kernels& narrower) {
        return {
            .name = name,
            .minWidth = kBlock,
            .narrower = &narrower,
            .yuv = YuvKernelsOf<VectorKernels>(),
            .copy24 = Copy<3>,
            .copy32 = Copy<4>,
            .pack32To24 = Pack32To24,
            .expand24To32 = Expand24To32,
            .expand24To32Filled = Expand24To32Filled,
        };
    }

    template <YuvConversion Conversion>
    static void Yuv(const YuvRows& sharedRows, size_t width) {
        const YuvRows rows = sharedRows;  // a copy that no store can alias
        const size_t whole = width - width % Conversion.chromaWidth;
        ForEachBlock(whole, [&](size_t x) __attribute__((always_inline)) { YuvBlock<Conversion>(rows, x); });
        if (whole < width)
            ConvertLastPixel(Conversion, rows, whole);
    }

    template <size_t Bytes>
    static void Copy(const uint8_t* in, uint8_t* out, size_t width) {
        // A string move need not fetch the lines that it overwrites, which pays once they are not in a near cache.
        constexpr size_t kLongRun = 256 * 1024;
        if (size_t size = width * Bytes; Ops::kHasFastStringMoves && size >= kLongRun) {
            asm volatile("rep movsb" : "+S"(in), "+D"(out), "+c"(size) : : "memory");
            return;
        }
        ForEachBlock(width, [&](size_t x) {
            for (size_t index = 0; index < Bytes; ++index)
                Ops::Store(out + x * Bytes + index * kBlock, Ops::Load(in + x * Bytes + index * kBlock));
        });
    }

private:
    using Vector = typename Ops::Vector;

    static constexpr size_t kBlock = sizeof(Vector);

    struct Pixels {
        Vector quarter[4];
    };

    // Words for the first and the second half of each lane's pixels.
    struct Halves {
        Vector low;
        Vector high;
    };

    struct ChromaTerms {
        Halves red;
        Halves green;
        Halves blue;
    };

    // The last block ends with the row, and so may do some pixels a second time.
    template <class Block>
    [[gnu::always_inline]] static void ForEachBlock(size_t width, Block block) {
        const size_t last = width - kBlock;
        for (size_t x = 0; x < last; x += kBlock)
            block(x);
        block(last);
    }

    // For 32-bit output whose pace memory sets: after the first block, no store straddles two cache lines.
    template <class Block>
    [[gnu::always_inline]] static void ForEachAlignedBlock(const uint8_t* out, size_t width, Block block) {
        const size_t lead = std::min(-reinterpret_cast<uintptr_t>(out) % kBlock / 4, width - kBlock);
        if (lead > 0)
            block(0);
        ForEachBlock(width - lead, [&](size_t x) __attribute__((always_inline)) { block(lead + x); });
    }

    // Half a block of samples as words, times 256. The lanes take turns, each getting the samples of four pixels.
    template <size_t SamplesPerTurn>
    static Vector LoadSamples(const uint8_t* samples) {
        static constexpr auto kOrder = MakeOrder<kBlock>([](size_t byte) -> size_t {
            constexpr size_t kZero = 0x80;
            const size_t lane = byte / 16;
            const size_t word = byte % 16 / 2;
            const size_t turn = word / SamplesPerTurn * (kBlock / 16) + lane;
            return byte % 2 == 0 ? kZero : turn * SamplesPerTurn + word % SamplesPerTurn;
        });
        return Ops::LoadIntoHighBytes(samples, Ops::Load(kOrder.data()));
    }

    static Halves LoadBlock(const uint8_t* samples) {
        return {LoadSamples<4>(samples), LoadSamples<4>(samples + kBlock / 2)};
    }

    // Less 128.
    static Vector Centred(Vector samples) { return samples ^ Ops::Words(INT16_MIN); }
    static Halves Centred(const Halves& samples) { return {Centred(samples.low), Centred(samples.high)}; }

    static Halves Doubled(Vector words) {
        return {Ops::InterleaveLow16(words, words), Ops::InterleaveHigh16(words, words)};
    }

    static Vector Term(Vector chroma, int16_t factor) { return Ops::MultiplyRounded(chroma, Ops::Words(factor)); }

    static Vector GreenTerm(Vector cb, Vector cr) {
        return Ops::AddSaturated(Term(cb, bt601::kGreenFromCb), Term(cr, bt601::kGreenFromCr));
    }

    static Vector Biased(Vector term) { return Ops::AddSaturated(term, Ops::Words(bt601::kBias)); }

    // With the bias, which here serves several pixels at once.
    [[gnu::always_inline]] static ChromaTerms SharedChroma(const uint8_t* cbSamples, const uint8_t* crSamples) {
        const Vector cb = Centred(LoadSamples<2>(cbSamples));
        const Vector cr = Centred(LoadSamples<2>(crSamples));
        return {Doubled(Biased(Term(cr, bt601::kRedFromCr))), Doubled(Biased(GreenTerm(cb, cr))),
                Doubled(Biased(Term(cb, bt601::kBlueFromCb)))};
    }

    // Without the bias.
    [[gnu::always_inline]] static ChromaTerms FullChroma(const uint8_t* cbSamples, const uint8_t* crSamples) {
        const Halves cb = Centred(LoadBlock(cbSamples));
        const Halves cr = Centred(LoadBlock(crSamples));
        return {{Term(cr.low, bt601::kRedFromCr), Term(cr.high, bt601::kRedFromCr)},
                {GreenTerm(cb.low, cr.low), GreenTerm(cb.high, cr.high)},
                {Term(cb.low, bt601::kBlueFromCb), Term(cb.high, bt601::kBlueFromCb)}};
    }

    static Halves LumaTerms(const uint8_t* samples) {
        const Halves y = LoadBlock(samples);
        const Vector factor = Ops::Words(bt601::kLuma);
        return {Ops::MultiplyHigh(y.low, factor), Ops::MultiplyHigh(y.high, factor)};
    }

    // Only a sum that is far above 255 saturates.
    static Vector Channel(const Halves& luma, const Halves& chroma) {
        return Ops::PackBytes(Ops::ShiftRight(Ops::AddSaturated(luma.low, chroma.low), bt601::kFractionBits),
                              Ops::ShiftRight(Ops::AddSaturated(luma.high, chroma.high), bt601::kFractionBits));
    }

    [[gnu::always_inline]] static Pixels Interleave(Vector first, Vector second, Vector third) {
        const Halves front = {Ops::InterleaveLow8(first, second), Ops::InterleaveHigh8(first, second)};
        const Halves back = {Ops::InterleaveLow8(third, Vector{}), Ops::InterleaveHigh8(third, Vector{})};
        return {{Ops::InterleaveLow16(front.low, back.low), Ops::InterleaveHigh16(front.low, back.low),
                 Ops::InterleaveLow16(front.high, back.high), Ops::InterleaveHigh16(front.high, back.high)}};
    }

    template <YuvConversion Conversion>
    [[gnu::always_inline]] static void YuvBlock(const YuvRows& rows, size_t x) {
        constexpr bool kShared = Conversion.chromaWidth == 2;
        const ChromaTerms chroma =
            kShared ? SharedChroma(rows.cb + x / 2, rows.cr + x / 2) : FullChroma(rows.cb + x, rows.cr + x);
#pragma unroll
        for (size_t row = 0; row < Conversion.chromaHeight; ++row) {
            Halves luma = LumaTerms(rows.y[row] + x);
            if constexpr (!kShared)
                luma = {Biased(luma.low), Biased(luma.high)};
            const Vector red = Channel(luma, chroma.red);
            const Vector green = Channel(luma, chroma.green);
            const Vector blue = Channel(luma, chroma.blue);
            StorePixels<Conversion.bytesPerPixel>(
                rows.out[row] + x * Conversion.bytesPerPixel,
                Conversion.redFirst ? Interleave(red, green, blue) : Interleave(blue, green, red));
        }
    }

    static void ConvertLastPixel(const YuvConversion& conversion, const YuvRows& rows, size_t x) {
        const size_t offset = x * conversion.bytesPerPixel;
        const YuvRows last = {{rows.y[0] + x, rows.y[1] + x},
                              rows.cb + x / 2,
                              rows.cr + x / 2,
                              {rows.out[0] + offset, rows.out[1] + offset}};
        kScalarKernels.yuv[IndexOf(conversion)](last, 1);
    }

    template <size_t Bytes>
    [[gnu::always_inline]] static void StorePixels(uint8_t* out, const Pixels& pixels) {
        if constexpr (Bytes == 3) {
            Ops::Store24(out, pixels.quarter);
        } else {
            for (size_t index = 0; index < 4; ++index)
                Ops::Store(out + index * kBlock, pixels.quarter[index]);
        }
    }

    static Pixels Load32(const uint8_t* in) {
        return {{Ops::Load(in), Ops::Load(in + kBlock), Ops::Load(in + 2 * kBlock), Ops::Load(in + 3 * kBlock)}};
    }

    // The fourth bytes are 0. The last load starts early, so as to end with the block.
    [[gnu::always_inline]] static Pixels Load24(const uint8_t* in) {
        constexpr size_t kQuarter = kBlock * 3 / 4;
        return {{Ops::template Expand24<0>(Ops::Load(in)), Ops::template Expand24<0>(Ops::Load(in + kQuarter)),
                 Ops::template Expand24<0>(Ops::Load(in + 2 * kQuarter)),
                 Ops::template Expand24<kBlock / 4>(Ops::Load(in + 2 * kBlock))}};
    }

    static void Pack32To24(const uint8_t* in, uint8_t* out, size_t width) {
        ForEachBlock(width, [&](size_t x) { StorePixels<3>(out + x * 3, Load32(in + x * 4)); });
    }

    static void Expand24To32(const uint8_t* in, uint8_t* out, size_t width) {
        ForEachAlignedBlock(out, width, [&](size_t x) __attribute__((always_inline)) {
            const Pixels pixels = Load24(in + x * 3);
            for (size_t index = 0; index < 4; ++index) {
                uint8_t* const place = out + x * 4 + index * kBlock;
                Ops::Store(place, pixels.quarter[index] | (Ops::Load(place) & Ops::Dwords(0xFF000000)));
            }
        });
    }

    static void Expand24To32Filled(const uint8_t* in, uint8_t* out, size_t width, uint8_t fourthByte) {
        const Vector fill = Ops::Dwords(uint32_t{fourthByte} << 24);
        ForEachAlignedBlock(out, width, [&](size_t x) __attribute__((always_inline)) {
            Pixels pixels = Load24(in + x * 3);
            for (Vector& quarter : pixels.quarter)
                quarter |= fill;
            StorePixels<4>(out + x * 4, pixels);
        });
    }
};

}  // namespace tev::gfx

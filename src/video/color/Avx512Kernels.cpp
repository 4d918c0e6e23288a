/*
 * Supplies the 512-bit operations for the YUV conversions and the plain copies, with blocks of 64
 * pixels. Byte permutations reach across the whole vector here, so loading and packing need no
 * separate step between lanes. The other three row functions are forwarded to the AVX2 set.
 */
#include <immintrin.h>

#include "video/color/Kernels.h"

#pragma clang attribute push(__attribute__((target("avx512bw,avx512vbmi"))), apply_to = function)

#include "video/color/VectorKernels.h"

namespace tev::gfx {
namespace {

// Dwords and Expand24 can be absent, because the kernels that use them are not instantiated for
// this type.
struct Avx512 {
    using Vector = __m512i;

    // Lets Copy use a string move from 256 KiB on, a size that a whole frame without gaps reaches
    // as one row.
    static constexpr bool kHasFastStringMoves = true;

    static Vector Load(const uint8_t* in) { return _mm512_loadu_si512(reinterpret_cast<const Vector*>(in)); }
    static void Store(uint8_t* out, Vector v) { _mm512_storeu_si512(reinterpret_cast<Vector*>(out), v); }
    static Vector Words(int16_t value) { return _mm512_set1_epi16(value); }
    static Vector AddSaturated(Vector a, Vector b) { return _mm512_adds_epi16(a, b); }
    static Vector MultiplyHigh(Vector a, Vector b) { return _mm512_mulhi_epu16(a, b); }
    static Vector MultiplyRounded(Vector a, Vector b) { return _mm512_mulhrs_epi16(a, b); }
    static Vector ShiftRight(Vector v, int bits) { return _mm512_srai_epi16(v, bits); }
    static Vector PackBytes(Vector a, Vector b) { return _mm512_packus_epi16(a, b); }
    static Vector InterleaveLow8(Vector a, Vector b) { return _mm512_unpacklo_epi8(a, b); }
    static Vector InterleaveHigh8(Vector a, Vector b) { return _mm512_unpackhi_epi8(a, b); }
    static Vector InterleaveLow16(Vector a, Vector b) { return _mm512_unpacklo_epi16(a, b); }
    static Vector InterleaveHigh16(Vector a, Vector b) { return _mm512_unpackhi_epi16(a, b); }

    static Vector LoadIntoHighBytes(const uint8_t* in, Vector order) {
        // Keeps the odd bytes and zeroes the even ones. This permutation ignores an index's top
        // bit, so the 0x80 entries in `order` would not give 0 by themselves.
        constexpr __mmask64 kHighBytes = 0xAAAAAAAAAAAAAAAA;
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        return _mm512_maskz_permutexvar_epi8(kHighBytes, order, _mm512_zextsi256_si512(bytes));
    }

    // One of the three vectors that 64 pixels of 24 bits fill. It lies within two neighbouring quarters.
    template <size_t Index>
    static Vector Packed(const Vector (&quarters)[4]) {
        // Skips every fourth byte of the source. For Index 1, byte 0 is output byte 64, the second
        // byte of pixel 21, at 85 in the quarters and so at 21 in quarter 1. Results stay below
        // 128, and those from 64 on pick from the next quarter.
        static constexpr auto kOrder = MakeOrder<64>([](size_t byte) {
            const size_t position = Index * 64 + byte;
            return position / 3 * 4 + position % 3 - Index * 64;
        });
        return _mm512_permutex2var_epi8(quarters[Index], Load(kOrder.data()), quarters[Index + 1]);
    }

    static void Store24(uint8_t* out, const Vector (&quarters)[4]) {
        Store(out, Packed<0>(quarters));
        Store(out + 64, Packed<1>(quarters));
        Store(out + 128, Packed<2>(quarters));
    }
};

}  // namespace
}  // namespace tev::gfx

#pragma clang attribute pop

namespace tev::gfx {
namespace {

// Looks the function up when called: the AVX2 table's contents are not a constant in this file,
// and kAvx512Kernels must be initialised by constants.
template <auto Kernel, class... Args>
void Narrower(Args... args) {
    (kAvx2Kernels.*Kernel)(args...);
}

}  // namespace

constinit const Kernels kAvx512Kernels = {
    .name = "AVX-512",
    .minWidth = sizeof(Avx512::Vector),
    .narrower = &kAvx2Kernels,
    .yuv = YuvKernelsOf<VectorKernels<Avx512>>(),
    .copy24 = VectorKernels<Avx512>::Copy<3>,
    .copy32 = VectorKernels<Avx512>::Copy<4>,
    // Memory sets the pace of these, and the narrower forms measure faster.
    .pack32To24 = Narrower<&Kernels::pack32To24>,
    .expand24To32 = Narrower<&Kernels::expand24To32>,
    .expand24To32Filled = Narrower<&Kernels::expand24To32Filled>,
};

}  // namespace tev::gfx

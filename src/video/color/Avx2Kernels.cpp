/*
 * Supplies the 256-bit operations from which VectorKernels builds the AVX2 table, with blocks of
 * 32 pixels. The byte shuffles and interleaves here work within 16-byte lanes, so bytes that must
 * change lanes are moved by a dword permutation, before the shuffle when expanding and after it
 * when packing.
 */
#include <immintrin.h>

#include "video/color/Kernels.h"

#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)

#include "video/color/VectorKernels.h"

namespace tev::gfx {
namespace {

struct Avx2 {
    using Vector = __m256i;

    static constexpr bool kHasFastStringMoves = false;

    static Vector Load(const uint8_t* in) { return _mm256_loadu_si256(reinterpret_cast<const Vector*>(in)); }
    static void Store(uint8_t* out, Vector v) { _mm256_storeu_si256(reinterpret_cast<Vector*>(out), v); }
    static Vector Words(int16_t value) { return _mm256_set1_epi16(value); }
    static Vector Dwords(uint32_t value) { return _mm256_set1_epi32(static_cast<int>(value)); }
    static Vector AddSaturated(Vector a, Vector b) { return _mm256_adds_epi16(a, b); }
    // Unsigned, because a luma sample times 256 reaches 65280.
    static Vector MultiplyHigh(Vector a, Vector b) { return _mm256_mulhi_epu16(a, b); }
    static Vector MultiplyRounded(Vector a, Vector b) { return _mm256_mulhrs_epi16(a, b); }
    static Vector ShiftRight(Vector v, int bits) { return _mm256_srai_epi16(v, bits); }
    static Vector PackBytes(Vector a, Vector b) { return _mm256_packus_epi16(a, b); }
    static Vector InterleaveLow8(Vector a, Vector b) { return _mm256_unpacklo_epi8(a, b); }
    static Vector InterleaveHigh8(Vector a, Vector b) { return _mm256_unpackhi_epi8(a, b); }
    static Vector InterleaveLow16(Vector a, Vector b) { return _mm256_unpacklo_epi16(a, b); }
    static Vector InterleaveHigh16(Vector a, Vector b) { return _mm256_unpackhi_epi16(a, b); }

    // Reads 16 samples, half a block, and gives both lanes a copy, so that each can pick any of
    // them. An order byte with its top bit set yields 0, which leaves each sample in the high byte
    // of its word.
    static Vector LoadIntoHighBytes(const uint8_t* in, Vector order) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(bytes), Hidden(order));
    }

    // Keeps the compiler from turning one shuffle by a known order into several.
    static Vector Hidden(Vector order) {
        asm("" : "+x"(order));
        return order;
    }

    static Vector ShuffleLanes(Vector v, __m128i order) {
        return _mm256_shuffle_epi8(v, Hidden(_mm256_broadcastsi128_si256(order)));
    }

    template <size_t Skip>
    static Vector Expand24(Vector v) {
        // The low lane gets the first four pixels' three dwords and the high lane the next three;
        // the repeated 2 and 5 go unused. With a Skip of 8 the dwords are 2 to 7, for a load that
        // starts 8 bytes before its pixels.
        const Vector twelveToALane =
            _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 2, 3, 4, 5, 5), _mm256_set1_epi32(Skip / 4));
        return ShuffleLanes(_mm256_permutevar8x32_epi32(v, twelveToALane),
                            _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
    }

    // The pixels' 24 bytes lie in dwords 0, 1, 2, 4, 5 and 6 when `order` picks from them.
    static Vector Packed(Vector pixels, Vector order) {
        return _mm256_permutevar8x32_epi32(
            ShuffleLanes(pixels, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1)), order);
    }

    static void Store24(uint8_t* out, const Vector (&quarters)[4]) {
        // Four runs of 24 bytes fill three vectors. Each order turns its run so that both parts
        // already lie where the blends take them: the second run's first two dwords go to places 6
        // and 7 of the first store, its other four to places 0 to 3 of the next.
        const Vector first = Packed(quarters[0], _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 3));
        const Vector second = Packed(quarters[1], _mm256_setr_epi32(2, 4, 5, 6, 3, 3, 0, 1));
        const Vector third = Packed(quarters[2], _mm256_setr_epi32(5, 6, 3, 3, 0, 1, 2, 4));
        const Vector fourth = Packed(quarters[3], _mm256_setr_epi32(3, 3, 0, 1, 2, 4, 5, 6));
        Store(out, _mm256_blend_epi32(first, second, 0b11000000));
        Store(out + 32, _mm256_blend_epi32(second, third, 0b11110000));
        Store(out + 64, _mm256_blend_epi32(third, fourth, 0b11111100));
    }
};

}  // namespace
}  // namespace tev::gfx

#pragma clang attribute pop

namespace tev::gfx {

// Rows under 32 pixels belong to the SSSE3 set, since the block loop's width minus 32 would wrap
// round.
constinit const Kernels kAvx2Kernels = VectorKernels<Avx2>::Table("AVX2", kSsse3Kernels);

}  // namespace tev::gfx

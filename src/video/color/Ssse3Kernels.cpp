/*
 * Supplies the 128-bit operations from which VectorKernels builds the SSSE3 table, with blocks of
 * 16 pixels. A vector is a single lane here, so the interleaves give pixels in order without any
 * dealing of samples, and whole-vector byte shifts suffice to join packed runs.
 */
#include <immintrin.h>

#include "video/color/Kernels.h"

#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)

#include "video/color/VectorKernels.h"

namespace tev::gfx {
namespace {

struct Ssse3 {
    using Vector = __m128i;

    static constexpr bool kHasFastStringMoves = false;

    static Vector Load(const uint8_t* in) { return _mm_loadu_si128(reinterpret_cast<const Vector*>(in)); }
    static void Store(uint8_t* out, Vector v) { _mm_storeu_si128(reinterpret_cast<Vector*>(out), v); }
    static Vector Words(int16_t value) { return _mm_set1_epi16(value); }
    static Vector Dwords(uint32_t value) { return _mm_set1_epi32(static_cast<int>(value)); }
    static Vector AddSaturated(Vector a, Vector b) { return _mm_adds_epi16(a, b); }
    static Vector MultiplyHigh(Vector a, Vector b) { return _mm_mulhi_epu16(a, b); }
    // Computes (a x b + 2^14) >> 15, the same rounding as the scalar ChromaTerm.
    static Vector MultiplyRounded(Vector a, Vector b) { return _mm_mulhrs_epi16(a, b); }
    static Vector ShiftRight(Vector v, int bits) { return _mm_srai_epi16(v, bits); }
    static Vector PackBytes(Vector a, Vector b) { return _mm_packus_epi16(a, b); }
    static Vector InterleaveLow8(Vector a, Vector b) { return _mm_unpacklo_epi8(a, b); }
    static Vector InterleaveHigh8(Vector a, Vector b) { return _mm_unpackhi_epi8(a, b); }
    static Vector InterleaveLow16(Vector a, Vector b) { return _mm_unpacklo_epi16(a, b); }
    static Vector InterleaveHigh16(Vector a, Vector b) { return _mm_unpackhi_epi16(a, b); }

    // Reads just 8 samples, half a block. Order bytes of 0x80 give 0, so each sample ends up times
    // 256.
    static Vector LoadIntoHighBytes(const uint8_t* in, Vector order) {
        return _mm_shuffle_epi8(_mm_loadu_si64(in), order);
    }

    template <size_t Skip>
    static Vector Expand24(Vector v) {
        // The shift drops the bytes before the first pixel. The block's last load covers bytes 32
        // to 47 while its pixels start at 36, hence a Skip of 4; loading at 36 would read past the
        // block's 48 bytes.
        return _mm_shuffle_epi8(_mm_srli_si128(v, Skip),
                                _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
    }

    static Vector Packed(Vector pixels) {
        return _mm_shuffle_epi8(pixels, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    }

    static void Store24(uint8_t* out, const Vector (&quarters)[4]) {
        // Each packed run is 12 bytes with zeros above, so runs can be shifted and ORed together.
        // The second run gives 4 bytes to the first store and 8 to the next; the third gives 8,
        // then 4.
        const Vector second = Packed(quarters[1]);
        const Vector third = Packed(quarters[2]);
        Store(out, Packed(quarters[0]) | _mm_slli_si128(second, 12));
        Store(out + 16, _mm_srli_si128(second, 4) | _mm_slli_si128(third, 8));
        Store(out + 32, _mm_srli_si128(third, 8) | _mm_slli_si128(Packed(quarters[3]), 4));
    }
};

}  // namespace
}  // namespace tev::gfx

#pragma clang attribute pop

namespace tev::gfx {

// Rows under 16 pixels belong to the scalar set, as they do not fill one block.
constinit const Kernels kSsse3Kernels = VectorKernels<Ssse3>::Table("SSSE3", kScalarKernels);

}  // namespace tev::gfx

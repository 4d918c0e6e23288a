#include <immintrin.h>

#include "video/color/Kernels.h"

#pragma clang attribute push(__attribute__((target("avx512bw,avx512vbmi"))), apply_to = function)

#include "video/color/VectorKernels.h"

namespace tev::gfx {
namespace {

using ByteOrder = std::array<uint8_t, 64>;

consteval ByteOrder MakeOrder(size_t (*sourceOf)(size_t byte)) {
    ByteOrder order = {};
    for (size_t byte = 0; byte < order.size(); ++byte)
        order[byte] = static_cast<uint8_t>(sourceOf(byte));
    return order;
}

struct Avx512 {
    using Vector = __m512i;

    static Vector Load(const uint8_t* in) { return _mm512_loadu_si512(reinterpret_cast<const Vector*>(in)); }
    static void Store(uint8_t* out, Vector v) { _mm512_storeu_si512(reinterpret_cast<Vector*>(out), v); }
    static Vector Words(int16_t value) { return _mm512_set1_epi16(value); }
    static Vector Dwords(uint32_t value) { return _mm512_set1_epi32(static_cast<int>(value)); }
    static Vector AddSaturated(Vector a, Vector b) { return _mm512_adds_epi16(a, b); }
    static Vector MultiplyHigh(Vector a, Vector b) { return _mm512_mulhi_epu16(a, b); }
    static Vector MultiplyRounded(Vector a, Vector b) { return _mm512_mulhrs_epi16(a, b); }
    static Vector ShiftRight(Vector v, int bits) { return _mm512_srai_epi16(v, bits); }
    static Vector PackBytes(Vector a, Vector b) { return _mm512_packus_epi16(a, b); }
    static Vector InterleaveLow8(Vector a, Vector b) { return _mm512_unpacklo_epi8(a, b); }
    static Vector InterleaveHigh8(Vector a, Vector b) { return _mm512_unpackhi_epi8(a, b); }
    static Vector InterleaveLow16(Vector a, Vector b) { return _mm512_unpacklo_epi16(a, b); }
    static Vector InterleaveHigh16(Vector a, Vector b) { return _mm512_unpackhi_epi16(a, b); }

    static Vector Deal(Vector v) {
        return _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15), v);
    }

    static Vector LoadHalfWidened(const uint8_t* in) {
        return _mm512_slli_epi16(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in))), 8);
    }

    template <size_t Skip>
    static Vector Expand24(Vector v) {
        static constexpr ByteOrder kOrder = MakeOrder([](size_t byte) { return Skip + byte / 4 * 3 + byte % 4; });
        constexpr __mmask64 kColourBytes = 0x7777777777777777;
        return _mm512_maskz_permutexvar_epi8(kColourBytes, Load(kOrder.data()), v);
    }

    // One of the three vectors that 64 pixels of 24 bits fill. It lies within two neighbouring quarters.
    template <size_t Index>
    static Vector Packed(const Vector (&quarters)[4]) {
        static constexpr ByteOrder kOrder = MakeOrder([](size_t byte) {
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

constinit const Kernels kAvx512Kernels = VectorKernels<Avx512>::Table("AVX-512", kAvx2Kernels);

}  // namespace tev::gfx

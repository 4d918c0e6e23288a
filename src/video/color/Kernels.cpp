/*
 * Picks the widest kernel set for the running CPU, once, on the first call; testing from narrow to
 * wide ensures that a set's fallbacks run there too.
 */
#include "video/color/Kernels.h"

namespace tev::gfx {
namespace {

const Kernels& ChooseKernels() {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("ssse3"))
        return kScalarKernels;
    if (!__builtin_cpu_supports("avx2"))
        return kSsse3Kernels;
    if (!__builtin_cpu_supports("avx512bw") || !__builtin_cpu_supports("avx512vbmi"))
        return kAvx2Kernels;
    return kAvx512Kernels;
}

}  // namespace

const Kernels& BestKernels() {
    static const Kernels& best = ChooseKernels();
    return best;
}

}  // namespace tev::gfx

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// placement.cpp - how the placement of code moves the batch kernels' time
// and the peer's: exp2f_array_avx2_fma (its source included here) and a
// loop over glibc's 8-lane exp2f, one of them placed PAD bytes past a
// 64-byte boundary (MOVE_PEER: the loop over glibc's routine; otherwise
// the kernel), the other fixed.  Each link is a separate program, as two
// links of the same code are; the fastest of 3000 calls of each on 4096
// arguments uniform in [-1, 1], made in turn, in cycles per 16 arguments
// (the clock timed from a chain of dependent integer additions), and the
// ratio glibc / kernel.  Not built by the project; from the top of the
// tree, after building build/default:
//   for p in 1 8 16 24 32 40 48 56; do
//     g++-12 -O3 -fno-toplevel-reorder -std=c++20 -mavx2 -mfma -mno-avx512f -DEXP2F_X86_KERNELS=1 \
//       -Iinclude -Isrc -DPAD=\"$p\" [-DMOVE_PEER] bench/experiments/placement.cpp \
//       build/default/libexp2f_internals.a -ldl -o /tmp/placement && taskset -c 11 /tmp/placement
//   done
// (-fno-toplevel-reorder keeps the functions in the order of the source.)
#include <immintrin.h>

#include "timing.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <random>
#include <vector>

using Vec8 = __m256 (*)(__m256);
Vec8 mvec8 = nullptr;

#define PEER_LOOP                                                                                      \
    [[gnu::noinline, gnu::aligned(64)]] void libmvec8(float* y, const float* x, std::size_t n) {       \
        for (std::size_t i = 0; i < n; i += 8) _mm256_storeu_ps(y + i, mvec8(_mm256_loadu_ps(x + i))); \
    }

#if defined(MOVE_PEER)
#include "batch/avx2_fma.cpp"
asm(".text\n.p2align 6\n.skip " PAD ", 0xcc\n");
PEER_LOOP
#else
PEER_LOOP
asm(".text\n.p2align 6\n.skip " PAD ", 0xcc\n");
#include "batch/avx2_fma.cpp"
#endif

namespace {
using exp2f_timing::now, exp2f_timing::ghz;
}  // namespace

int main() {
    mvec8 = exp2f_timing::libmvec<Vec8>("_ZGVdN8v_exp2f");
    if (!mvec8) {
        std::fprintf(stderr, "placement: no _ZGVdN8v_exp2f in libmvec.so.1\n");
        return 1;
    }
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> x(4096), y(4096);
    for (float& v : x) v = d(rng);
    double kernel = 1e30, peer = 1e30;
    const double clock = ghz();
    for (int r = 0; r < 3000; ++r) {
        double t = now();
        exp2f_array_avx2_fma(y.data(), x.data(), x.size());
        kernel = std::min(kernel, now() - t);
        t = now();
        libmvec8(y.data(), x.data(), x.size());
        peer = std::min(peer, now() - t);
    }
    std::printf("pad %2s (%s moved): kernel %.2f, libmvec8 %.2f cycles per 16 arguments, libmvec8 / kernel %.3f\n", PAD,
#if defined(MOVE_PEER)
                "peer",
#else
                "kernel",
#endif
                kernel * clock / 256, peer * clock / 256, peer / kernel);
}

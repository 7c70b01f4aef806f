// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// avx2.cpp - the batch routine with AVX2, sixteen arguments per step:
// every operation of exp2f's main path (s_exp2f.cpp) in the same width and
// association where it rounds, four binary64 lanes to a vector.  Compiled
// with -mavx2 -mno-fma -mno-avx512f and -ffp-contract=off, so no
// multiplication and addition are fused.  The lanes of special arguments
// get exp2f's answers by masks (special_lanes): +inf for x >= 128, +0 for
// x <= -150, x + x for a NaN.  The reduction and the table are in
// batch/avx2_frame.h, the loop in batch/frame.h.
//
// Two groups of eight per step, each statement written for all four
// vectors, so that the processor finds the independent work of the second
// group next to the dependent chain of the first (docs/performance.md has
// what the choice was measured against).
//
// Only intrinsics and functions with internal linkage (this file's and
// common/core.h's) are used, so no code compiled here for AVX2 can be
// shared with (and picked by the linker for) code that runs on processors
// without it.
#include "batch/avx2_frame.h"
#include "batch/frame.h"

#include "exp2f.h"
#include "exp2f_dispatch.h"

// The build turns these off for this file whatever the consumer's flags.
#if defined(__FMA__) || defined(__FMA4__) || defined(__AVX512F__)
#error "the AVX2 batch routine must be compiled with -mavx2 alone (-mno-fma -mno-avx512f)"
#endif

namespace {

using exp2f_wide::c1, exp2f_wide::c2, exp2f_wide::c3, exp2f_wide::c4;  // common/core.h

// exp2f_evaluate (exp2f_core.hpp) on four lanes: s + u (c1 + z c2) +
// (z z u) (c3 + z c4) with u = s z, one rounding per operation in exactly
// that association, nothing fused.
inline __m256d evaluate(__m256d s, __m256d z) {
    const __m256d u = _mm256_mul_pd(s, z);
    const __m256d p = _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(z, _mm256_set1_pd(c2)), _mm256_set1_pd(c1)), u);
    const __m256d a = _mm256_add_pd(p, s);
    const __m256d w = _mm256_mul_pd(_mm256_mul_pd(z, z), u);
    const __m256d q = _mm256_add_pd(_mm256_mul_pd(z, _mm256_set1_pd(c4)), _mm256_set1_pd(c3));
    const __m256d b = _mm256_mul_pd(w, q);
    return _mm256_add_pd(a, b);
}

// Sixteen lanes, from x[0..15] to y[0..15].  Kept out of line, so that its
// code is the same at every optimisation level and with either compiler
// (docs/performance.md).
[[gnu::noinline]] void exp2f16(float* y, const float* x, const Table& T) {
    __m256d z[vectors], s[vectors], r[vectors];
    reduce16(x, T, z, s);
    EXP2F_UNROLL for (std::size_t i = 0; i < vectors; ++i) r[i] = evaluate(s[i], z[i]);

    __m256 xs[groups], ys[groups];
    __m256i special = _mm256_setzero_si256();
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
        xs[g] = _mm256_loadu_ps(x + 8 * g);
        const __m256i ax = _mm256_and_si256(_mm256_castps_si256(xs[g]), _mm256_set1_epi32(0x7FFFFFFF));
        special = _mm256_or_si256(special, _mm256_cmpgt_epi32(ax, _mm256_set1_epi32(exp2f_big_or_special - 1)));
        ys[g] =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(r[2 * g])), _mm256_cvtpd_ps(r[2 * g + 1]), 1);
    }
    if (!_mm256_testz_si256(special, special)) [[unlikely]] {
        EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) ys[g] = special_lanes(ys[g], xs[g]);
    }
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) _mm256_storeu_ps(y + 8 * g, ys[g]);
}

// The kernel for the frame (batch/frame.h).
struct Kernel {
    static constexpr std::size_t lanes = 8 * groups;
    using context = Table;
    static Table load() { return load_table(); }
    static void step(float* y, const float* x, const Table& T) { exp2f16(y, x, T); }
};

}  // namespace

extern "C" void exp2f_array_avx2(float* y, const float* x, std::size_t n) { frame::entry<Kernel>(y, x, n); }

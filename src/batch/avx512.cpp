// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// avx512.cpp - the batch routine with AVX-512F and FMA, sixteen
// arguments per step in two vectors of eight binary64 lanes.  A fast
// evaluation with fused operations gives a binary64 value y within a proven
// bound of the exact steps' value r; where y lies so close to a binary32
// rounding boundary that y and r might narrow differently, the lane is
// recomputed by the exact steps, exp2f_array_exact_lanes
// (batch/exact_lanes.cpp, compiled without FMA: no fused operation reaches
// them).  Every other lane narrows y, which gives r's binary32 value, that
// is exp2f's bits.  Compiled with -mavx512f -mfma and no other AVX-512
// extension, whatever the consumer's flags.
//
// Steps numbered as in the method of s_exp2f.cpp.
//
// Reduction and table entry: exp2f's steps 2 and 3 in binary64, on x widened
// (exactly) as it is loaded, eight lanes per vector: t = x + 1.5 * 2^48,
// z = x - (t - 1.5 * 2^48), exact, so the same m and z as exp2f's; the low
// 16 bits of t's pattern are those of m, as are those of exp2f's binary32
// t (0x49400000 + m).  The scaled entry B = s * 2^k (s =
// exp2f_table[j + 8]) is exp2f_scaled_table[m & 15] + (pattern(t) << 48)
// modulo 2^64 (exp2f_core.hpp): the 16 words live in two registers, and
// one two-source permute indexed by t's pattern (its bits 0-3, m & 15)
// picks the word.
//
// The fast evaluation:
//     A = B * z                        (rounded)
//     R = fma(z, c4, c3), H = fma(z, R, c2), Q = fma(z, H, c1)
//     y = fma(A, Q, B)
// Horner's order, where the scalar fast evaluation (scalar/fast_steps.h)
// splits Q into two independent halves for the latency of one call: this
// loop is bound by the number of operations, and Horner's takes one
// product fewer (no z * z).  Hence a proof of its own, below; the window
// is the scalar one, exp2f_fast_window (common/core.h).
// The exact steps (exp2f_core.hpp), scaled the same way, compute u = B * z,
// p = z * c2 + c1, q = z * c4 + c3, a = p * u + B, b = ((z * z) * u) * q,
// r = a + b, one rounding per operation.  z has at most 24 significant bits
// (it is a binary32 value), and so have c1 to c4, so z * c2 and z * c4 are
// exact products: R is the same rounding of the same value as q, and
// A = u.
//
// Error bound.  Work unscaled (s in place of B): every value here is the
// unscaled one times 2^k, exactly, since none leaves the normal binary64
// range (B >= 2^-151; a non-zero z is at least 2^-149, so |A| >= 2^-301).
// With e = 2^-53, V and the bounds on u, p and q of the exact steps'
// lemma (common/core.h):
//   Exact steps: the sum before the last rounding is within 1.0440 e s of
//   V, and r within that plus e |r| (the lemma).
//   Fast: H = (c2 + z q)(1 + h) and Q = (c1 + z H)(1 + g) with |h|, |g| <= e,
//   and c1 + c2 z is within e p of p, so |Q - (p + q z^2)| < e (0.7007 +
//   0.0076 + 0.7007) < 1.41 e, which moves u Q by < 0.045 e s; y before
//   its rounding is within that of V, and y within that plus e |y|.
// Hence |y - r| < 1.09 e s + e (|y| + |r|) < 3.2 e V (s < 1.0225 V), and
// since y > V (1 - 2e) and e y < ulp(y) for a binary64 y,
//     |y - r| < 3.2 ulp(y).
// The rounding test flags every lane whose y lies within W = 16 ulp(y)
// below or 15 ulp(y) above a binary32 rounding boundary (a midpoint
// between adjacent binary32 values, normal or subnormal).  An unflagged y
// has no boundary within 3.2 ulp(y) of it, so r lies on the same side of every boundary, and on
// none: y and r narrow to the same binary32 value.  How many lanes it
// flags over all 2^32 arguments is in docs/performance.md.
//
// The test on y's pattern.  For y >= 2^-126 (a normal binary32 result, or
// 2^-126 - 2^-150 < y, whose rounding position is the same) the binary32
// grid keeps 23 fraction bits, so the boundaries are where the 29 bits
// below them equal 2^28, and those bits - 2^28 is the signed distance in ulp(y)
// (the boundaries nearest y lie in its own binade, every power of two
// being a binary32 value).  For y < 2^-126 the test reads y + 2^-126
// (rounded), which the lemma of common/core.h on results below 2^-126
// justifies: an unflagged y is at least 15.5 * 2^-178 from every boundary,
// more than its error bound, 3.2 ulp(y) <= 1.6 * 2^-178.
//
// Special lanes, by batch/frame.h's rule with masked moves, in the steps
// that hold one; they are left out of the rounding test.
#include <immintrin.h>

// GCC 12 reports the deliberately undefined vectors of its own AVX-512
// intrinsics (_mm512_undefined_pd and the like, which the unmasked forms
// pass as the unused source) as (maybe) uninitialized once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <cstddef>
#include <cstdint>

#include "exp2f.h"
#include "exp2f_dispatch.h"
#include "common/core.h"
#include "batch/frame.h"

// The build gives this file AVX-512F and FMA (without them the intrinsics
// below do not compile), and nothing beyond them.
#if defined(__AVX512VL__) || defined(__AVX512DQ__) || defined(__AVX512BW__) || defined(__AVX512CD__) || \
    defined(__FMA4__)
#error "the AVX-512 batch routine must be compiled with -mavx512f -mfma and no other AVX-512 extension"
#endif

// Every function of this file has avx512 in its name (the namespace), the
// one place of the library where the consumer checks allow fused
// operations (tests/check_parent.cmake).
namespace {
namespace avx512 {

using exp2f_wide::c1, exp2f_wide::c2, exp2f_wide::c3, exp2f_wide::c4;  // common/core.h

// The window of the rounding test (common/core.h), as a signed count for
// the arithmetic on the low words below.
constexpr long long window = static_cast<long long>(exp2f_fast_window);

// Eight lanes: y of the fast evaluation, from z and the pattern of t in
// each 64-bit lane (only its low 16 bits matter).
inline __m512d fast8(__m512d z, __m512i tb, __m512d T0, __m512d T1) {
    const __m512d B = _mm512_castsi512_pd(
        _mm512_add_epi64(_mm512_castpd_si512(_mm512_permutex2var_pd(T0, tb, T1)), _mm512_slli_epi64(tb, 48)));
    const __m512d A = _mm512_mul_pd(B, z);
    const __m512d R = _mm512_fmadd_pd(z, _mm512_set1_pd(c4), _mm512_set1_pd(c3));
    const __m512d H = _mm512_fmadd_pd(z, R, _mm512_set1_pd(c2));
    const __m512d Q = _mm512_fmadd_pd(z, H, _mm512_set1_pd(c1));
    return _mm512_fmadd_pd(A, Q, B);
}

// The lanes of y0 (0-7) and y1 (8-15) among those of mask whose y is not
// within the window of a rounding boundary of a normal binary32 result.
// The 29 bits in question lie in the low word of y's pattern: with the low
// words of both vectors in one, a lane is near a boundary when
// (word + window - 2^28) mod 2^29 < 2 window, that is when its bits 5-28
// are all zero (2 window = 2^5).
inline __mmask16 clear_of_boundary(__mmask16 mask, __m512d y0, __m512d y1) {
    static_assert(2 * window == 32, "the test reads bits 5-28");
    const __m512i low_words = _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i w = _mm512_permutex2var_epi32(_mm512_castpd_si512(y0), low_words, _mm512_castpd_si512(y1));
    return _mm512_mask_test_epi32_mask(mask, _mm512_add_epi32(w, _mm512_set1_epi32(window - (1 << 28))),
                                       _mm512_set1_epi32(0x1FFFFFE0));
}

// The value whose low 29 bits the rounding test reads: y itself for
// y >= 2^-126, y + 2^-126 for a subnormal result (see the top of the file).
inline __m512d tested(__m512d y) {
    const __m512d tiny = _mm512_set1_pd(0x1p-126);
    return _mm512_mask_add_pd(y, _mm512_cmp_pd_mask(y, tiny, _CMP_LT_OQ), y, tiny);
}

// The lanes of the steps that hold an argument outside [-126, 128) or a
// NaN: the rounding test for any result, left out for the special lanes
// (batch/frame.h's rule).
[[gnu::noinline]] __m512 special_lanes(__m512 r, __m512 xs, __m512d y0, __m512d y1, __mmask16& flagged) {
    const __mmask16 main = _mm512_cmp_ps_mask(xs, _mm512_set1_ps(128.0f), _CMP_LT_OQ) &
                           _mm512_cmp_ps_mask(xs, _mm512_set1_ps(-150.0f), _CMP_GT_OQ);
    flagged = static_cast<__mmask16>(main & ~clear_of_boundary(main, tested(y0), tested(y1)));
    r = _mm512_mask_mov_ps(r, _mm512_cmp_ps_mask(xs, _mm512_set1_ps(128.0f), _CMP_GE_OQ),
                           _mm512_set1_ps(__builtin_huge_valf()));
    r = _mm512_mask_mov_ps(r, _mm512_cmp_ps_mask(xs, _mm512_set1_ps(-150.0f), _CMP_LE_OQ), _mm512_setzero_ps());
    return _mm512_mask_add_ps(r, _mm512_cmp_ps_mask(xs, xs, _CMP_UNORD_Q), xs, xs);
}

// Sixteen lanes, from x[0..15] to y[0..15]; y == x is allowed (every
// argument is read before any result is stored).  The reduction runs in
// binary64 on each half, widened by the load itself: t = x + 1.5 * 2^48,
// t' = t - 1.5 * 2^48 = m/16 and z = x - t', exact (binary64 values in
// [2^48, 2^49) are spaced 1/16, so the sum rounds 16x to the nearest
// integer m, ties to even, the m of exp2f's step 2, and z is its z).  The
// pattern of t is pattern(1.5 * 2^48) + m, whose low 52 bits are zero, so
// its low four bits are m's and its low 16 bits those of t's binary32
// pattern in exp2f's step 2: the table index and the scale come from the
// 64-bit lanes as they are.  (The binary32 reduction on all sixteen lanes
// needs the widening of z, one extraction and two permutes that spread t's
// pattern into 64-bit lanes: more of the operations that bound this loop.)
inline void exp2f16(float* y, const float* x, __m512d T0, __m512d T1) {
    const __m512 xs = _mm512_loadu_ps(x);
    const __m512d x0 = _mm512_cvtps_pd(_mm256_loadu_ps(x));
    const __m512d x1 = _mm512_cvtps_pd(_mm256_loadu_ps(x + 8));
    const __m512d shift = _mm512_set1_pd(0x1.8p48);
    const __m512d t0 = _mm512_add_pd(x0, shift), t1 = _mm512_add_pd(x1, shift);
    const __m512d z0 = _mm512_sub_pd(x0, _mm512_sub_pd(t0, shift));
    const __m512d z1 = _mm512_sub_pd(x1, _mm512_sub_pd(t1, shift));
    const __m512d y0 = fast8(z0, _mm512_castpd_si512(t0), T0, T1), y1 = fast8(z1, _mm512_castpd_si512(t1), T0, T1);
    const __m256 r0 = _mm512_cvtpd_ps(y0), r1 = _mm512_cvtpd_ps(y1);
    // Normal results of the main path: -126 <= x < 128 (NaN excluded).
    const __mmask16 normal = _mm512_cmp_ps_mask(xs, _mm512_set1_ps(128.0f), _CMP_LT_OQ) &
                             _mm512_cmp_ps_mask(xs, _mm512_set1_ps(-126.0f), _CMP_GE_OQ);
    const __mmask16 clear = clear_of_boundary(normal, y0, y1);
    if (clear == 0xFFFF) [[likely]] {
        _mm256_storeu_ps(y, r0);
        _mm256_storeu_ps(y + 8, r1);
        return;
    }
    __mmask16 flagged = static_cast<__mmask16>(normal & ~clear);
    __m512 r =
        _mm512_castpd_ps(_mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(r0)), _mm256_castps_pd(r1), 1));
    if (normal != 0xFFFF) r = special_lanes(r, xs, y0, y1, flagged);
    if (flagged != 0) {
        // Unaligned accesses: 64-byte alignment of the stack is not
        // available on every target (GCC for 64-bit Windows).
        float buf[16];
        _mm512_storeu_ps(buf, r);
        exp2f_array_exact_lanes(buf, x, flagged);
        r = _mm512_loadu_ps(buf);
    }
    _mm512_storeu_ps(y, r);
}

// The kernel for the frame (batch/frame.h): the table in two registers.
struct Kernel {
    static constexpr std::size_t lanes = 16;
    struct context {
        __m512d T0, T1;
    };
    static context load() {
        return {_mm512_castsi512_pd(_mm512_loadu_si512(exp2f_scaled_table_aligned.data())),
                _mm512_castsi512_pd(_mm512_loadu_si512(exp2f_scaled_table_aligned.data() + 8))};
    }
    static void step(float* y, const float* x, const context& c) { exp2f16(y, x, c.T0, c.T1); }
};

}  // namespace avx512
}  // namespace

extern "C" void exp2f_array_avx512(float* y, const float* x, std::size_t n) { frame::entry<avx512::Kernel>(y, x, n); }

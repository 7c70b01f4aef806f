// exp2f_array_avx2_fma.cpp - the batch routine with AVX2 and FMA, sixteen
// arguments per step in four vectors of four binary64 lanes.  A fast
// evaluation with fused operations gives a binary64 value y within a proven
// bound of the exact steps' value r; where y lies so close to a binary32
// rounding boundary that y and r might narrow differently, the lane is
// recomputed by the exact steps, exp2f_array_exact_lanes (in
// exp2f_array_sse2.cpp, compiled without FMA: no fused operation reaches
// them).  Every other lane narrows y, which gives r's binary32 value, that
// is exp2f's bits.  Compiled with -mavx2 -mfma and no AVX-512, whatever the
// consumer's flags; the processors without FMA keep exp2f_array_avx2.
//
// Method, for each group of eight arguments:
//   1. Reduce in binary64 and look up the scaled entry B = s * 2^k
//      (exp2f_array_avx2.h, shared with exp2f_array_avx2.cpp): the same m,
//      z and s as exp2f's steps 2 and 3, exactly, each lane's z and B in
//      binary64.
//   2. Evaluate, four fused operations and one product per lane:
//        A = B * z                        (rounded)
//        R = fma(z, c4, c3), H = fma(z, R, c2), Q = fma(z, H, c1)
//        y = fma(A, Q, B)
//   3. Test the rounding: a lane is flagged when y lies within W = 16
//      binary64 ulps below or 15 above a binary32 rounding boundary (a
//      midpoint between adjacent binary32 values).
//   4. Narrow y to binary32 in every lane; recompute the flagged lanes by
//      the exact steps; write exp2f's answers into the special lanes.
// Steps 3 and 4 read only the arguments' magnitudes for the common case:
// when no argument of the step has |x| > 126 (or is a NaN) and no lane is
// near a boundary, the step stores the narrowed y and is done.  Otherwise
// (results below 2^-126, special arguments, flagged lanes) the step finishes
// in the vector too (finish below), calling the exact steps for the
// flagged lanes alone.
//
// Why step 2 is close to the exact steps.  The exact steps (exp2f_core.hpp),
// on the same B and z, compute u = B * z, p = z * c2 + c1, q = z * c4 + c3,
// a = p * u + B, b = ((z * z) * u) * q, r = a + b, one rounding per
// operation.  z has at most 24 significant bits (it is a binary32 value), and
// so have c1 to c4, so z * c2 and z * c4 are exact products: R is the same
// rounding of the same value as q, and A = u.
//
// Error bound.  Work unscaled (s in place of B): every value here is the
// unscaled one times 2^k, exactly, since none leaves the normal binary64
// range (B >= 2^-151; a non-zero z is at least 2^-149, so |A| >= 2^-301).
// Let e = 2^-53 and V = s + u p + u q z^2 (real arithmetic, with the exact
// steps' rounded u, p and q).  With |z| <= 1/32: |u| <= (1 + e) s/32,
// p < 0.7007, q < 0.0559, so |u p| < 0.0219 s, |u q z^2| < 1.8e-6 s, and
// V > 0.978 s.
//   Exact steps: p u rounds with error < 0.0219 e s, a with < 1.0220 e s,
//   the two products of b with < 4e-6 e s together; so the sum before its
//   last rounding is within 1.0440 e s of V, and r within that plus e |r|.
//   Fast: H = (c2 + z q)(1 + h) and Q = (c1 + z H)(1 + g) with |h|, |g| <= e,
//   and c1 + c2 z is within e p of p, so |Q - (p + q z^2)| < e (0.7007 +
//   0.0076 + 0.7007) < 1.41 e, which moves u Q by < 0.045 e s; y before its
//   rounding is within that of V, and y within that plus e |y|.
// Hence |y - r| < 1.09 e s + e (|y| + |r|) < 3.2 e V (s < 1.0225 V), and
// since y > V (1 - 2e) and e y < ulp(y) for a binary64 y,
//     |y - r| < 3.2 ulp(y).
// An unflagged y has no boundary within 15 ulp(y) of it, so r lies on the
// same side of every boundary, and on none: y and r narrow to the same
// binary32 value.  (The count of flagged lanes over all 2^32 arguments and
// the largest |y - r| measured are in docs/performance.md; the test
// tests/test_fast_eval_avx2.cpp checks the bound and the decisions on every
// argument of the main path.)
//
// The test on y's pattern.  For y >= 2^-126 (a normal binary32 result, or
// 2^-126 - 2^-150 < y, whose rounding position is the same) the binary32
// grid keeps 23 fraction bits, so the boundaries are where the 29 bits
// below them equal 2^28, and those bits - 2^28 is the signed distance in
// ulp(y) (the boundaries nearest y lie in its own binade, every power of
// two being a binary32 value).  The 29 bits lie in the low 32-bit word of
// y's pattern: the low words of eight lanes are gathered into one vector
// and a lane is near a boundary when (word + W - 2^28) mod 2^29 < 2 W, that
// is when its bits 5-28 are all zero (2 W = 2^5).  For y < 2^-126 the result
// is subnormal, a multiple of 2^-149, and the test reads y' = y + 2^-126
// instead (rounded): y' lies in [2^-126, 2^-125), where ulp = 2^-178 and
// bit 29 of the pattern is 2^-149, so the subnormal boundaries M (odd
// multiples of 2^-150) are exactly where the low 29 bits of M + 2^-126
// equal 2^28.  The addition moves y' by at most 2^-179, and an unflagged y'
// is at least 15 * 2^-178 from every M + 2^-126, so y is at least 14.5 *
// 2^-178 from every M, more than its error bound, 3.2 ulp(y) <= 1.6 *
// 2^-178.  The narrowing of such a y to a subnormal binary32 value is the
// conversion's rounding in the default mode (exp2f_fpmode.h), the same as
// exp2f's step 5 gives.
//
// Special lanes, as in exp2f_array_sse2.cpp: x >= 128 (+inf included) gives
// +inf, x <= -150 (-inf included) +0, a NaN x + x, by masked moves; they are
// left out of the rounding test (their y is discarded; the table index is
// in range whatever the argument).  The lanes with -150 < x <= -128, and
// 2^-25 >= |x| (z = x, B = 1, y within 3.2 ulp of 1 + z and far from a
// boundary), stay on the main path.
//
// Constants: c1 to c4, exp2f's coefficients, widened exactly; W = window,
// in binary64 ulps of y, above the bound of 3.2 ulps with a wide margin;
// 2^-126, the smallest normal binary32 value, where the subnormal test
// starts.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "exp2f.h"
#include "exp2f_array.h"
#include "exp2f_array_avx2.h"
#include "exp2f_fpmode.h"

// The build gives this file AVX2 and FMA, and nothing beyond them.
#if !defined(__FMA__) || defined(__FMA4__) || defined(__AVX512F__)
#error "the AVX2 batch routine with FMA must be compiled with -mavx2 -mfma and without AVX-512 (-mno-avx512f)"
#endif

// Every function of this file has avx2_fma in its name (the namespace),
// where the consumer checks allow fused operations (tests/check_parent.cmake).
namespace {
namespace avx2_fma {

// The coefficients widened at compile time (exactly): a conversion written
// at run time is kept there by Clang under -ftrapping-math, inside the loop.
constexpr double c1 = exp2f_c1, c2 = exp2f_c2, c3 = exp2f_c3, c4 = exp2f_c4;

constexpr int window = 16;

// Step 2 on four lanes.
inline __m256d fast(__m256d B, __m256d z) {
    const __m256d A = _mm256_mul_pd(B, z);
    const __m256d R = _mm256_fmadd_pd(z, _mm256_set1_pd(c4), _mm256_set1_pd(c3));
    const __m256d H = _mm256_fmadd_pd(z, R, _mm256_set1_pd(c2));
    const __m256d Q = _mm256_fmadd_pd(z, H, _mm256_set1_pd(c1));
    return _mm256_fmadd_pd(A, Q, B);
}

// All ones in the 32-bit lanes whose word lies within the window of a
// rounding boundary: the low words of y0 (arguments 0-3 of a group) and y1
// (4-7), in the order 0 1 4 5 2 3 6 7.
inline __m256i near_boundary(__m256d y0, __m256d y1) {
    static_assert(2 * window == 32, "the test reads bits 5-28");
    const __m256i w = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castpd_ps(y0), _mm256_castpd_ps(y1), 0x88));
    const __m256i d = _mm256_add_epi32(w, _mm256_set1_epi32(window - (1 << 28)));
    return _mm256_cmpeq_epi32(_mm256_and_si256(d, _mm256_set1_epi32(0x1FFFFFE0)), _mm256_setzero_si256());
}

// The value whose low 29 bits the rounding test reads: y itself for
// y >= 2^-126, y + 2^-126 for a subnormal result.
inline __m256d tested(__m256d y) {
    const __m256d tiny = _mm256_set1_pd(0x1p-126);
    return _mm256_add_pd(y, _mm256_and_pd(_mm256_cmp_pd(y, tiny, _CMP_LT_OQ), tiny));
}

// The bits of a mask in the order 0 1 4 5 2 3 6 7 (near_boundary's) moved
// to the arguments' order.
inline unsigned argument_order(unsigned b) { return (b & 0xC3u) | ((b & 0x0Cu) << 2) | ((b & 0x30u) >> 2); }

// A step with a lane outside the common case: the rounding test on every
// lane of the main path (-150 < x < 128), subnormal results included;
// exp2f's answers in the special lanes; the exact steps for the flagged
// ones.  Out of line, so that the common step stays small.
[[gnu::noinline]] void finish(float* y, const float* x, const __m256d r[vectors], __m256 ys[groups]) {
    unsigned flagged = 0;
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
        const __m256 xs = _mm256_loadu_ps(x + 8 * g);
        const __m256 main = _mm256_and_ps(_mm256_cmp_ps(xs, _mm256_set1_ps(128.0f), _CMP_LT_OQ),
                                          _mm256_cmp_ps(xs, _mm256_set1_ps(-150.0f), _CMP_GT_OQ));
        const __m256i near = near_boundary(tested(r[2 * g]), tested(r[2 * g + 1]));
        const unsigned main_bits = static_cast<unsigned>(_mm256_movemask_ps(main));
        const unsigned near_bits = argument_order(static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(near))));
        flagged |= (main_bits & near_bits) << (8 * g);
        ys[g] = fix_special(ys[g], xs);
    }
    if (flagged != 0) {
        // The arguments are read before any result is stored (y == x is
        // allowed).
        alignas(32) float buf[step];
        EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) _mm256_store_ps(buf + 8 * g, ys[g]);
        exp2f_array_exact_lanes(buf, x, flagged);
        EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) ys[g] = _mm256_load_ps(buf + 8 * g);
    }
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) _mm256_storeu_ps(y + 8 * g, ys[g]);
}

// Sixteen lanes, from x[0..15] to y[0..15]; y == x is allowed.
[[gnu::noinline]] void exp2f16(float* y, const float* x, const Table& T) {
    __m256d z[vectors], s[vectors], r[vectors];
    reduce16(x, T, z, s);
    EXP2F_UNROLL for (std::size_t i = 0; i < vectors; ++i) r[i] = fast(s[i], z[i]);

    __m256 ys[groups];
    __m256i other = _mm256_setzero_si256();
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
        // |x| > 126 or a NaN: special arguments and results below 2^-126.
        const __m256i ax = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + 8 * g)),
                                            _mm256_set1_epi32(0x7FFFFFFF));
        other = _mm256_or_si256(other, _mm256_cmpgt_epi32(ax, _mm256_set1_epi32(static_cast<int>(exp2f_normal_limit))));
        other = _mm256_or_si256(other, near_boundary(r[2 * g], r[2 * g + 1]));
        ys[g] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(r[2 * g])), _mm256_cvtpd_ps(r[2 * g + 1]), 1);
    }
    if (!_mm256_testz_si256(other, other)) [[unlikely]] {
        finish(y, x, r, ys);
        return;
    }
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) _mm256_storeu_ps(y + 8 * g, ys[g]);
}

}  // namespace avx2_fma
}  // namespace

extern "C" void exp2f_array_avx2_fma(float* y, const float* x, std::size_t n) {
    // cppcheck-suppress unusedVariable ; a scope guard: its constructor and destructor do the work
    const exp2f_fpmode::DefaultMode mode;
    exp2f_array16<avx2_fma::exp2f16>(y, x, n);
}

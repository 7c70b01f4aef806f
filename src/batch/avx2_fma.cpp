// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// batch/avx2_fma.cpp - the batch routine with AVX2 and FMA, sixteen
// arguments per step in four vectors of four binary64 lanes.  A fast
// evaluation with fused operations gives a binary64 value y within a proven
// bound of the exact steps' value r; where y lies so close to a binary32
// rounding boundary that y and r might narrow differently, the lane is
// recomputed by the exact steps, exp2f_array_exact_lanes (in
// batch/exact_lanes.cpp, compiled without FMA: no fused operation reaches
// them).  Every other lane narrows y, which gives r's binary32 value, that
// is exp2f's bits.  Compiled with -mavx2 -mfma and no AVX-512, whatever the
// consumer's flags; the processors without FMA keep exp2f_array_avx2.
//
// Method.  The arrays go by steps of sixteen arguments.  A step whose
// arguments all lie in [-126, 126] (one integer comparison per eight, on
// the magnitudes' patterns) is the common step, below.  The
// other steps, those with a special argument (|x| >= 128, inf, NaN) or one
// whose result lies below 2^-126 (or may: 126 < |x| < 128 too), go to
// exp2f_array_avx2, the exact steps in AVX2 without FMA, 64 steps at
// a time, until a step after such a run needs none of it: where such
// arguments are common, the choice then costs no mispredicted branch per
// step.  (docs/performance.md compares this with finishing those steps
// here, with the rounding test on y + 2^-126 for subnormal results and
// exp2f's answers written into the special lanes.)  The last 1 to 15
// arguments go there too.
// The common step, in the steps of s_exp2f.cpp (that comparison is step
// 1's classification):
//   2. Reduce in binary64 on x widened as it is loaded (exact):
//      t = x + 1.5 * 2^48, z = x - (t - 1.5 * 2^48), exact, the same m and z
//      as exp2f's step 2 (batch/avx2_frame.h says why); the low 32-bit word
//      of t's pattern is m modulo 2^32.
//   3. Write m = 16 K + 8 b + r with
//      b in {0, 1} and r in [0, 7].  Form B = F[r] * 2^K * (b ? R2 : 1),
//      rounded, with F[r] = exp2f_table[r + 8] = 2^(r/16) rounded and
//      R2 = fl(2^(1/2)): the entry is one of eight words held as low and
//      high halves in two registers (one 8-lane permute each, indexed by
//      m & 7), K enters its exponent field by an integer addition (bits
//      4-15 of m moved to bits 20-31 of the high word; -150 <= K <= 127
//      keeps the result normal), and one multiplication applies R2 where
//      bit 3 of m (moved to the sign bit) is set.
//   4. Evaluate, four fused operations and one product per lane:
//        A = B * z                        (rounded)
//        R = fma(z, c4, c3), H = fma(z, R, c2), Q = fma(z, H, c1)
//        y = fma(A, Q, B)
//   Then test the rounding: a lane is flagged when y lies within W = 16
//      binary64 ulps below or 15 above a binary32 rounding boundary (a
//      midpoint between adjacent binary32 values).
//   5. Narrow y to binary32 in every lane (every result is normal), and
//      recompute the flagged lanes by the exact steps; when no lane is
//      flagged (one test for the step) store the narrowed y.
//
// The entry.  exp2f's steps use s = T * 2^k with T = exp2f_table[j + 8],
// m = 16 k + j, j in [-8, 7].  For b = 0, j = r, k = K and B is s exactly
// (the product by 1 is exact).  For b = 1, j = r - 8, k = K + 1, and B =
// fl(F[r] R2) * 2^K = (fl(F[r] R2) / 2) * 2^k, scaling by a power of two
// commuting with rounding in the normal range; fl(F[r] R2) / 2 lies within
// one ulp of T = exp2f_table[r] (a static_assert below checks each r: it
// differs by one ulp for r = 2, 4, 6), so B = s (1 + d) with |d| <= 2^-53 /
// 2^(-6/16) < 1.30 e, e = 2^-53 (T >= 2^(-6/16) where it differs).
//
// Why step 4 is close to the exact steps.  The exact steps (exp2f_core.hpp),
// on exp2f's s and z, compute u = s * z, p = z * c2 + c1, q = z * c4 + c3,
// a = p * u + s, b = ((z * z) * u) * q, r = a + b, one rounding per
// operation.  z has at most 24 significant bits (it is a binary32 value), and
// so have c1 to c4, so z * c2 and z * c4 are exact products: R is the same
// rounding of the same value as q.
//
// Error bound.  Work unscaled (s and B for the entries without 2^k): every
// value here is the unscaled one times 2^k, exactly, since none leaves the
// normal binary64 range (B >= 2^-151; a non-zero z is at least 2^-149, so
// |A| >= 2^-301).  With V and the bounds on u, p and q of the exact steps'
// lemma (common/core.h):
//   Exact steps: the sum before the last rounding is within 1.0440 e s of
//   V, and r within that plus e |r| (the lemma).
//   Fast: H = (c2 + z q)(1 + h) and Q = (c1 + z H)(1 + g) with |h|, |g| <= e,
//   and c1 + c2 z is within e p of p, so |Q - (p + q z^2)| < e (0.7007 +
//   0.0076 + 0.7007) < 1.41 e, which moves u Q by < 0.045 e s.  With
//   A = B z (1 + a') and u = s z (1 + a''), |a'|, |a''| <= e, A Q is within
//   2 e |s z Q| < 0.044 e s of (B/s) u Q, and B + (B/s) u Q = (1 + d)
//   (s + u Q) with s + u Q within 0.045 e s of V: y before its rounding is
//   within 0.089 e s + 1.31 e V of V, and y within that plus e |y|.
// Hence |y - r| < 1.14 e s + 1.31 e V + e (|y| + |r|) < 4.5 e V (s <
// 1.0225 V), and since y > V (1 - 3e) and e y < ulp(y) for a binary64 y,
//     |y - r| < 4.6 ulp(y).
// An unflagged y has no boundary within 15 ulp(y) of it, so r lies on the
// same side of every boundary, and on none: y and r narrow to the same
// binary32 value.  (tests/test_fast_eval_avx2.cpp checks the bound and the
// decisions on every argument of the main path and prints the largest
// |y - r| and the count of flagged lanes; both are in docs/performance.md.)
//
// The test on y's pattern.  Every y of the common step is at least 2^-126:
// x = -126 gives y = B = 2^-126 exactly (z = 0, so A = 0), and every larger
// binary32 argument, at least -126 + 2^-17, gives r > 2^-126 (1 + 5e-6),
// far more than 4.6 ulp(y) above 2^-126.  There the binary32 grid keeps 23
// fraction bits, so the boundaries are where the 29 bits below them equal
// 2^28, and those bits - 2^28 is the signed distance in ulp(y) (the
// boundaries nearest y lie in its own binade, every power of two being a
// binary32 value).  The 29 bits lie in the low 32-bit word of y's pattern:
// the low words of eight lanes are gathered into one vector and a lane is
// near a boundary when (word + W - 2^28) mod 2^29 < 2 W, that is when its
// bits 5-28 are all zero (2 W = 2^5).  The lanes with |x| <= 2^-25 (m = 0,
// B = 1, z = x: y within 4.6 ulp of r, and 2^x = 1 + x ln 2 + O(x^2), so
// |y - 1| < 2^-25 ln 2 + 5 e, far from every boundary) narrow to 1, as
// exp2f gives.
//
// Constants: c1 to c4, exp2f's coefficients, widened exactly; R2 = root2;
// W = window, in binary64 ulps of y, above the bound of 4.6 ulps with a
// wide margin; 1.5 * 2^48 = shift64, whose binary64 ulp is 1/16; 126 =
// exp2f_normal_limit, the largest |x| of the common step; run_steps, the
// steps handed to the exact steps at a time.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "batch/avx2_frame.h"
#include "batch/frame.h"
#include "exp2f.h"
#include "exp2f_dispatch.h"

// The build gives this file AVX2 and FMA (without them the intrinsics
// below do not compile), and nothing beyond them.
#if defined(__FMA4__) || defined(__AVX512F__)
#error "the AVX2 batch routine with FMA must be compiled with -mavx2 -mfma and without AVX-512 (-mno-avx512f)"
#endif

// Every function of this file has avx2_fma in its name (the namespace),
// where the consumer checks allow fused operations (tests/check_parent.cmake).
namespace {
namespace avx2_fma {

using exp2f_wide::c1, exp2f_wide::c2, exp2f_wide::c3, exp2f_wide::c4;  // common/core.h

constexpr int window = static_cast<int>(exp2f_fast_window);

// The table: E[r] = exp2f_table[r + 8] = 2^(r/16) rounded, r = 0..7, as
// its low and high 32-bit words, one register each.
struct Words8 {
    alignas(32) std::uint32_t lo[8], hi[8];
};
constexpr Words8 table8 = [] {
    Words8 w{};
    for (std::size_t r = 0; r < 8; ++r) {
        const std::uint64_t e = __builtin_bit_cast(std::uint64_t, exp2f_table[r + 8]);
        w.lo[r] = static_cast<std::uint32_t>(e);
        w.hi[r] = static_cast<std::uint32_t>(e >> 32);
    }
    return w;
}();

// R2 = fl(2^(1/2)), the factor for the lanes with bit 3 of m set.
constexpr double root2 = 0x1.6a09e667f3bcdp0;

// The entry that step 3 forms for index r + 8 (bit 3 of m set),
// fl(E[r] * root2) / 2, is within one ulp of exp2f's entry exp2f_table[r],
// 2^((r - 8)/16) rounded (it differs by one ulp for r = 2, 4, 6 and is the
// same for the others): checked here for each r, in the arithmetic of the
// build (constant evaluation is IEEE binary64, rounded to nearest).
constexpr bool within_one_ulp() {
    for (std::size_t r = 0; r < 8; ++r) {
        const double formed = exp2f_table[r + 8] * root2 / 2, entry = exp2f_table[r];
        const std::int64_t d = static_cast<std::int64_t>(__builtin_bit_cast(std::uint64_t, formed)) -
                               static_cast<std::int64_t>(__builtin_bit_cast(std::uint64_t, entry));
        if (d < -1 || d > 1) return false;
    }
    return true;
}
static_assert(within_one_ulp(), "the formed entries must lie within one ulp of exp2f's");

struct Table8 {
    __m256i lo, hi;
};

inline Table8 load_table8() {
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(table8.lo)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(table8.hi))};
}

// Steps 2 and 3 on sixteen arguments: z[i] and B[i] for arguments 4i to 4i + 3.
__attribute__((always_inline)) inline void reduce(const float* x, const Table8& T, __m256d z[vectors],
                                                  __m256d B[vectors]) {
    const __m256d shift = _mm256_set1_pd(shift64);
    __m256d t[vectors];
    EXP2F_UNROLL for (std::size_t i = 0; i < vectors; ++i) {
        const __m256d xd = _mm256_cvtps_pd(_mm_loadu_ps(x + 4 * i));  // exact
        t[i] = _mm256_add_pd(xd, shift);
        z[i] = _mm256_sub_pd(xd, _mm256_sub_pd(t[i], shift));  // exact
    }
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
        // The low words of t, m modulo 2^32, of arguments 0 1 4 5 2 3 6 7.
        const __m256i m =
            _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castpd_ps(t[2 * g]), _mm256_castpd_ps(t[2 * g + 1]), 0x88));
        const __m256i lo = _mm256_permutevar8x32_epi32(T.lo, m);  // indexed by m & 7
        __m256i hi = _mm256_permutevar8x32_epi32(T.hi, m);
        // floor(m/16) added to the exponent field: bits 4-15 of m moved to
        // bits 20-31 of the high word.
        hi = _mm256_add_epi32(
            hi, _mm256_and_si256(_mm256_slli_epi32(m, 16), _mm256_set1_epi32(static_cast<int>(0xFFF00000u))));
        B[2 * g] = _mm256_castsi256_pd(_mm256_unpacklo_epi32(lo, hi));      // arguments 0-3
        B[2 * g + 1] = _mm256_castsi256_pd(_mm256_unpackhi_epi32(lo, hi));  // arguments 4-7
    }
    EXP2F_UNROLL for (std::size_t i = 0; i < vectors; ++i) {
        // Times root2 where bit 3 of m is set (moved to the sign bit).
        const __m256d bit3 = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_castpd_si256(t[i]), 60));
        B[i] = _mm256_mul_pd(B[i], _mm256_blendv_pd(_mm256_set1_pd(1.0), _mm256_set1_pd(root2), bit3));
    }
}

// Step 4 on four lanes.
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

// The bits of a mask in the order 0 1 4 5 2 3 6 7 (near_boundary's) moved
// to the arguments' order.
inline unsigned argument_order(unsigned b) { return (b & 0xC3u) | ((b & 0x0Cu) << 2) | ((b & 0x30u) >> 2); }

// The flagged lanes of ys (bit i for argument i) recomputed by the exact
// steps.
inline void exact_lanes(__m256 ys[groups], const float* x, unsigned flagged) {
    alignas(32) float buf[step];
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) _mm256_store_ps(buf + 8 * g, ys[g]);
    exp2f_array_exact_lanes(buf, x, flagged);
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) ys[g] = _mm256_load_ps(buf + 8 * g);
}

// Steps 2 to 4 and the narrowing of y (step 5).
__attribute__((always_inline)) inline void evaluate16(const float* x, const Table8& T, __m256d r[vectors],
                                                      __m256 ys[groups]) {
    __m256d z[vectors], B[vectors];
    reduce(x, T, z, B);
    EXP2F_UNROLL for (std::size_t i = 0; i < vectors; ++i) r[i] = fast(B[i], z[i]);
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) ys[g] =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(r[2 * g])), _mm256_cvtpd_ps(r[2 * g + 1]), 1);
}

// Whether x[0..15] holds an argument outside [-126, 126] or a NaN (a
// special argument or a result below 2^-126), which the common step does
// not handle.
inline bool needs_other(const float* x) {
    __m256i other = _mm256_setzero_si256();
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
        const __m256i ax = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + 8 * g)),
                                            _mm256_set1_epi32(0x7FFFFFFF));
        other = _mm256_or_si256(other, _mm256_cmpgt_epi32(ax, _mm256_set1_epi32(static_cast<int>(exp2f_normal_limit))));
    }
    return !_mm256_testz_si256(other, other);
}

// Sixteen lanes with every argument in [-126, 126]: the rounding test on y
// as it is, the exact steps for the flagged lanes.
__attribute__((always_inline)) inline void exp2f16_common(float* y, const float* x, const Table8& T) {
    __m256d r[vectors];
    __m256 ys[groups];
    evaluate16(x, T, r, ys);
    __m256i near = _mm256_setzero_si256();
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) near =
        _mm256_or_si256(near, near_boundary(r[2 * g], r[2 * g + 1]));
    if (!_mm256_testz_si256(near, near)) [[unlikely]] {
        unsigned flagged = 0;
        EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
            const unsigned bits =
                static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(near_boundary(r[2 * g], r[2 * g + 1]))));
            flagged |= argument_order(bits) << (8 * g);
        }
        exact_lanes(ys, x, flagged);
    }
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) _mm256_storeu_ps(y + 8 * g, ys[g]);
}

// The steps handed to the exact steps at a time (1024 arguments), once a
// step needs them.  Where special arguments or results below 2^-126 are
// common, a choice per step between the two kinds of step would be a
// mispredicted branch at many steps, and a pass over the arguments to find
// where a run ends would add work to every argument of it; instead, after
// each run the next step alone is looked at, and the common loop takes
// over if it has no such argument.  The price: an isolated special
// argument takes up to 1024 arguments through the slower exact steps.
constexpr std::size_t run_steps = 64;

// The kernel for the frame (batch/frame.h): the common step inlined into
// the loop, so that its constants and the table stay in registers; the
// steps with special arguments or results below 2^-126, and the last 1 to
// 15 arguments, go to exp2f_array_avx2, a run at a time (it reads each
// argument before it stores the result, as an in-place call needs, and the
// mode is already the default).
struct Kernel {
    static constexpr std::size_t lanes = 8 * groups;
    using context = Table8;
    static Table8 load() { return load_table8(); }
    __attribute__((always_inline)) static void step(float* y, const float* x, const Table8& T) {
        exp2f16_common(y, x, T);
    }
    static bool needs_other(const float* x) { return avx2_fma::needs_other(x); }
    static void other(float* y, const float* x, std::size_t n) { exp2f_array_avx2(y, x, n); }
    static constexpr std::size_t run_steps = avx2_fma::run_steps;
};

}  // namespace avx2_fma
}  // namespace

extern "C" void exp2f_array_avx2_fma(float* y, const float* x, std::size_t n) {
    frame::entry<avx2_fma::Kernel>(y, x, n);
}

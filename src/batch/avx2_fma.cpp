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
// arguments all lie in [-126, 126] (the largest of its magnitudes'
// patterns against 126's) is the common step, steps 1 to 4 below.  The
// other steps, those with a special argument (|x| >= 128, inf, NaN) or one
// whose result lies below 2^-126 (or may: 126 < |x| < 128 too), go to
// exp2f_array_avx2, the exact steps in AVX2 without FMA, 64 steps at
// a time, until a step after such a run needs none of it: where such
// arguments are common, the choice then costs no mispredicted branch per
// step.  (docs/performance.md compares this with finishing those steps
// here, with the rounding test on y + 2^-126 for subnormal results and
// exp2f's answers written into the special lanes.)  The last 1 to 15
// arguments go there too.
//
// The common step, over blocks of up to 32 steps whose arguments all lie
// in [-126, 126], in three passes over the block (step 1; step 2 and the
// narrowing; steps 3 and 4):
//   1. Reduce as exp2f does, in binary32, eight lanes per vector:
//      t = x + 1.5 * 2^19, z = x - (t - 1.5 * 2^19), exact, the pattern of
//      t 0x49400000 + m; z is stored as binary32 and widened (exactly) as
//      pass 2 loads it.  Write m = 16 K + 8 b + r with b in {0, 1} and r in
//      [0, 7].  Form B = F[r] * 2^K * (b ? R2 : 1), rounded, with F[r] =
//      exp2f_table[r + 8] = 2^(r/16) rounded and R2 = fl(2^(1/2)): since
//      -126 <= K <= 126 keeps every value normal, B = G[m & 15] * 2^K
//      exactly, G[8 b + r] = F[r] for b = 0 and fl(F[r] * R2) for b = 1,
//      rounded at compile time.  G's sixteen words are held as low and
//      high halves, entries 0-7 and 8-15, in four registers (two 8-lane
//      permutes indexed by m & 7 and a blend on bit 3 of m for each half),
//      and K enters the exponent field by one integer addition of m << 16
//      (the high words biased by -((m & 15) << 16)).
//   2. Evaluate, four fused operations and one product per lane:
//        A = B * z                        (rounded)
//        R = fma(z, c4, c3), H = fma(z, R, c2), Q = fma(z, H, c1)
//        y = fma(A, Q, B)
//   3. Test the rounding: a lane is flagged when y lies within W = 16
//      binary64 ulps below or 15 above a binary32 rounding boundary (a
//      midpoint between adjacent binary32 values).
//   4. Narrow y to binary32 in every lane (every result is normal), and
//      recompute the flagged lanes by the exact steps; one test for the
//      block says whether any lane of it is flagged.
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
// Why step 2 is close to the exact steps.  The exact steps (exp2f_core.hpp),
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
// binary32 value.  (tests/test_stage.cpp checks the bound, the decisions,
// B and z on every argument of the common step and prints the largest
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
// wide margin; 1.5 * 2^19 = exp2f_shift; 126 = exp2f_normal_limit, the
// largest |x| of the common step; run_steps, the steps handed to the exact
// steps at a time; block_steps, the steps of a block.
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

// R2 = fl(2^(1/2)), the factor for the entries with bit 3 of m set.
constexpr double root2 = 0x1.6a09e667f3bcdp0;

// The entry that step 1 forms for index r + 8 (bit 3 of m set),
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

// The table, indexed by n = m & 15 = 8 b + r: G[n] = E[r] = exp2f_table[r +
// 8] for b = 0 and fl(E[r] * root2) for b = 1 (the products rounded at
// compile time, IEEE binary64), as low and high 32-bit words, entries 0-7
// and 8-15 one register each.  The high words are biased by -(n << 16):
// adding m << 16 then adds floor(m/16) << 20, K to the exponent field.
struct Words16 {
    alignas(32) std::uint32_t lo[16], hi[16];
};
constexpr Words16 table16 = [] {
    Words16 w{};
    for (std::size_t n = 0; n < 16; ++n) {
        const double g = n < 8 ? exp2f_table[n + 8] : exp2f_table[n] * root2;
        const std::uint64_t e = __builtin_bit_cast(std::uint64_t, g);
        w.lo[n] = static_cast<std::uint32_t>(e);
        w.hi[n] = static_cast<std::uint32_t>(e >> 32) - static_cast<std::uint32_t>(n << 16);
    }
    return w;
}();

struct Table16 {
    __m256i lo0, lo1, hi0, hi1;
};

inline Table16 load_table16() {
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(table16.lo)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(table16.lo + 8)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(table16.hi)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(table16.hi + 8))};
}

// Step 1 on sixteen arguments: z[g] (binary32) for arguments 8g to 8g + 7
// and B[i] for arguments 4i to 4i + 3.
__attribute__((always_inline)) inline void reduce(const float* x, const Table16& T, __m256 z[groups],
                                                  __m256d B[vectors]) {
    const __m256 shift = _mm256_set1_ps(exp2f_shift);
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
        // exp2f's reduction, in binary32: t's pattern is 0x49400000 + m.
        const __m256 xv = _mm256_loadu_ps(x + 8 * g);
        const __m256 t = _mm256_add_ps(xv, shift);
        z[g] = _mm256_sub_ps(xv, _mm256_sub_ps(t, shift));  // exact
        // m of arguments 0 1 4 5 2 3 6 7, so that interleaving the low and
        // high words within each 128-bit half gives arguments 0-3 and 4-7.
        const __m256i m = _mm256_permute4x64_epi64(_mm256_castps_si256(t), 0xD8);
        const __m256 upper = _mm256_castsi256_ps(_mm256_slli_epi32(m, 28));  // bit 3 of m in the sign bit
        const __m256i lo =
            _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(T.lo0, m)),
                                                 _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(T.lo1, m)), upper));
        __m256i hi =
            _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(T.hi0, m)),
                                                 _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(T.hi1, m)), upper));
        // The pattern of t is 0x49400000 + m and 0x49400000 << 16 wraps to
        // zero: this adds m << 16 (modulo 2^32).
        hi = _mm256_add_epi32(hi, _mm256_slli_epi32(m, 16));
        B[2 * g] = _mm256_castsi256_pd(_mm256_unpacklo_epi32(lo, hi));      // arguments 0-3
        B[2 * g + 1] = _mm256_castsi256_pd(_mm256_unpackhi_epi32(lo, hi));  // arguments 4-7
    }
}

// Step 2 on four lanes.
inline __m256d fast(__m256d B, __m256d z) {
    const __m256d A = _mm256_mul_pd(B, z);
    const __m256d R = _mm256_fmadd_pd(z, _mm256_set1_pd(c4), _mm256_set1_pd(c3));
    const __m256d H = _mm256_fmadd_pd(z, R, _mm256_set1_pd(c2));
    const __m256d Q = _mm256_fmadd_pd(z, H, _mm256_set1_pd(c1));
    return _mm256_fmadd_pd(A, Q, B);
}

// The sign bit set in the 32-bit lanes whose word lies within the window
// of a rounding boundary: the low words of y0 (arguments 0-3 of a group)
// and y1 (4-7), in the order 0 1 4 5 2 3 6 7.  The masked bits are below
// 2^29, so subtracting 1 makes a lane negative exactly when they are all
// zero.
inline __m256i near_boundary(__m256d y0, __m256d y1) {
    static_assert(2 * window == 32, "the test reads bits 5-28");
    const __m256i w = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castpd_ps(y0), _mm256_castpd_ps(y1), 0x88));
    const __m256i d = _mm256_add_epi32(w, _mm256_set1_epi32(window - (1 << 28)));
    return _mm256_sub_epi32(_mm256_and_si256(d, _mm256_set1_epi32(0x1FFFFFE0)), _mm256_set1_epi32(1));
}

// Whether the sign bit of a 32-bit lane of v is set.
inline bool any_sign(__m256i v) { return !_mm256_testz_ps(_mm256_castsi256_ps(v), _mm256_castsi256_ps(v)); }

// The bits of a mask in the order 0 1 4 5 2 3 6 7 (near_boundary's) moved
// to the arguments' order.
inline unsigned argument_order(unsigned b) { return (b & 0xC3u) | ((b & 0x0Cu) << 2) | ((b & 0x30u) >> 2); }

// Whether x[0..15] holds an argument outside [-126, 126] or a NaN (a
// special argument or a result below 2^-126), which the common step does
// not handle: the largest magnitude's pattern minus that of 126 is
// negative exactly when the magnitude is larger (the patterns lie below
// 2^31).
inline bool needs_other(const float* x) {
    __m256i ax[groups];
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) ax[g] = _mm256_and_si256(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + 8 * g)), _mm256_set1_epi32(0x7FFFFFFF));
    static_assert(groups == 2, "two groups of eight per step");
    return any_sign(
        _mm256_sub_epi32(_mm256_set1_epi32(static_cast<int>(exp2f_normal_limit)), _mm256_max_epu32(ax[0], ax[1])));
}

// The common step over a block: up to block_steps steps of sixteen, every
// argument in [-126, 126], in three passes over the block, each a short
// chain repeated over independent steps: step 1 (z stored as binary32, B
// as binary64, and a copy of x); step 2 and the narrowing, z widened as it
// is loaded, y stored over B and the narrowed y in the results; step 3 on
// the stored y, one test for the block, and step 4's exact steps for the
// flagged lanes of the steps that have one (from the copy of x, which an
// in-place call has overwritten by then).
constexpr std::size_t block_steps = 32;

struct Block {
    alignas(32) double B[block_steps * step];  // B, then y
    alignas(32) float z[block_steps * step], x[block_steps * step];
};

// Pass 1: step 1 on the steps before the first of at most most (x's first
// step known clean) that needs the other steps; returns their count.
// cppcheck-suppress constParameter ; the block is written through the stores' pointers
__attribute__((always_inline)) inline std::size_t pass1(Block& b, const float* x, std::size_t most, const Table16& T) {
    std::size_t steps = 0;
    for (; steps < most && (steps == 0 || !needs_other(x + step * steps)); ++steps) {
        const std::size_t k = step * steps;
        __m256 z[groups];
        __m256d B[vectors];
        reduce(x + k, T, z, B);
        EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
            _mm256_store_ps(b.z + k + 8 * g, z[g]);
            _mm256_store_ps(b.x + k + 8 * g, _mm256_loadu_ps(x + k + 8 * g));
        }
        EXP2F_UNROLL for (std::size_t v = 0; v < vectors; ++v) _mm256_store_pd(b.B + k + 4 * v, B[v]);
    }
    return steps;
}

// Pass 2: step 2 and the narrowing.
// cppcheck-suppress constParameter ; the block is written through the stores' pointers
__attribute__((always_inline)) inline void pass2(Block& b, float* y, std::size_t steps) {
    for (std::size_t k = 0; k < step * steps; k += step) EXP2F_UNROLL for (std::size_t v = 0; v < vectors; ++v) {
            const __m256d z = _mm256_cvtps_pd(_mm_load_ps(b.z + k + 4 * v));  // exact
            const __m256d r = fast(_mm256_load_pd(b.B + k + 4 * v), z);
            _mm256_store_pd(b.B + k + 4 * v, r);
            _mm_storeu_ps(y + k + 4 * v, _mm256_cvtpd_ps(r));
        }
}

// The flags of a step's stored y, bit i for argument i.
inline unsigned flags(const double* r) {
    unsigned flagged = 0;
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
        const __m256i w = near_boundary(_mm256_load_pd(r + 8 * g), _mm256_load_pd(r + 8 * g + 4));
        flagged |= argument_order(static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(w)))) << (8 * g);
    }
    return flagged;
}

// Pass 3: steps 3 and 4.
__attribute__((always_inline)) inline void pass3(const Block& b, float* y, std::size_t steps) {
    __m256i near = _mm256_setzero_si256();
    for (std::size_t k = 0; k < step * steps; k += step)
        EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) near =
            _mm256_or_si256(near, near_boundary(_mm256_load_pd(b.B + k + 8 * g), _mm256_load_pd(b.B + k + 8 * g + 4)));
    if (any_sign(near)) [[unlikely]] {
        for (std::size_t k = 0; k < step * steps; k += step) {
            const unsigned flagged = flags(b.B + k);
            if (flagged != 0) exp2f_array_exact_lanes(y + k, b.x + k, flagged);
        }
    }
}

// One block from x and y; returns the arguments done: the steps before the
// first one (of at most block_steps, within n) that needs the other steps,
// at least one (the caller has found the first step clean).
__attribute__((always_inline)) inline std::size_t common_steps(float* y, const float* x, std::size_t n,
                                                               const Table16& T) {
    Block b;
    const std::size_t steps = pass1(b, x, n / step < block_steps ? n / step : block_steps, T);
    pass2(b, y, steps);
    pass3(b, y, steps);
    return step * steps;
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

// The kernel for the frame (batch/frame.h): the common step, over a block
// at a time, inlined into the loop, so that its constants and the table
// stay in registers; the steps with special arguments or results below
// 2^-126, and the last 1 to 15 arguments, go to exp2f_array_avx2, a run at
// a time (it reads each argument before it stores the result, as an
// in-place call needs, and the mode is already the default).
struct Kernel {
    static constexpr std::size_t lanes = step;
    using context = Table16;
    static Table16 load() { return load_table16(); }
    __attribute__((always_inline)) static std::size_t block(float* y, const float* x, std::size_t n, const Table16& T) {
        return common_steps(y, x, n, T);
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

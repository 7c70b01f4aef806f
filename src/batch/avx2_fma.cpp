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
// The common step, over blocks of up to 32 steps, in two passes over the
// block (step 1; steps 2 to 4), each a short chain of dependences
// repeated over independent steps.  A block's first step is one that the
// test above found clean; each later one joins it if its m all lie in
// [-2015, 2016] (-125.97 < x <= 126.03), where every result is normal and
// has its entry, a test on the indices that step 1 forms anyway:
//   1. Reduce as exp2f does, in binary32, eight lanes per vector:
//      t = x + 1.5 * 2^19, z = x - (t - 1.5 * 2^19), exact, the pattern of
//      t 0x49400000 + m; z is stored as binary32 and widened (exactly) as
//      pass 2 loads it, and so is the index m + 2015 (-1 to 4031: m may be
//      -2016 in a block's first step).
//   2. Look up B = s * 2^k, exp2f's scaled entry for this m, in a table
//      of all 4033 of them (Entries below): four loads into one vector per
//      four arguments, each at an address that the integer unit forms from
//      the stored index, with no vector permute and no exponent arithmetic.
//      Evaluate, four fused operations and one product per lane:
//        A = B * z                        (rounded)
//        R = fma(z, c4, c3), H = fma(z, R, c2), Q = fma(z, H, c1)
//        y = fma(A, Q, B)
//   3. Narrow y to binary32 in every lane (every result is normal) and
//      store it.
//   4. Test the rounding: a lane is flagged when y lies within W = 16
//      binary64 ulps below or 15 above a binary32 rounding boundary (a
//      midpoint between adjacent binary32 values).  The block keeps the
//      least of its lanes' distances, and where one is flagged the block's
//      flagged lanes are found again and recomputed by the exact steps, on
//      x rebuilt from the stored index and z (x = (t - 1.5 * 2^19) + z
//      exactly: an in-place call has overwritten x by then).
//
// Why step 2 is close to the exact steps.  B is exactly exp2f's s * 2^k.
// The exact steps (exp2f_core.hpp), scaled the same way, compute u = B * z,
// p = z * c2 + c1, q = z * c4 + c3, a = p * u + B, b = ((z * z) * u) * q,
// r = a + b, one rounding per operation.  z has at most 24 significant bits
// (it is a binary32 value), and so have c1 to c4, so z * c2 and z * c4 are
// exact products: R is the same rounding of the same value as q, and
// A = u.
//
// Error bound.  Work unscaled (s in place of B): every value here is the
// unscaled one times 2^k, exactly, since none leaves the normal binary64
// range (B >= 2^-126; a non-zero z is at least 2^-149, so |A| >= 2^-275).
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
// (The AVX-512 kernel's proof, batch/avx512.cpp: the same evaluation on
// the same B and z.)  An unflagged y has no boundary within 15 ulp(y) of
// it, so r lies on the same side of every boundary, and on none: y and r
// narrow to the same binary32 value.  (tests/test_stage.cpp checks the
// bound, the decisions, B and z on every argument of the common step and
// prints the largest |y - r| and the count of flagged lanes; both are in
// docs/performance.md.)
//
// The test on y's pattern.  Every y of the common step is at least 2^-126:
// x = -126 gives y = B = 2^-126 exactly (z = 0, so A = 0), and every larger
// binary32 argument, at least -126 + 2^-17, gives r > 2^-126 (1 + 5e-6),
// far more than 3.2 ulp(y) above 2^-126.  There the binary32 grid keeps 23
// fraction bits, so the boundaries are where the 29 bits below them equal
// 2^28, and those bits - 2^28 is the signed distance in ulp(y) (the
// boundaries nearest y lie in its own binade, every power of two being a
// binary32 value).  The 29 bits lie in the low 32-bit word of y's pattern:
// the low words of eight lanes are gathered into one vector, and
// (word + W - 2^28) mod 2^29 with bits 0-4 cleared is zero exactly for a
// lane within the window (2 W = 2^5); the least of these over the block
// is zero exactly when a lane of it is flagged.  The lanes with |x| <=
// 2^-25 (m = 0, B = 1, z = x: y within 3.2 ulp of r, and 2^x = 1 + x ln 2
// + O(x^2), so |y - 1| < 2^-25 ln 2 + 5 e, far from every boundary) narrow
// to 1, as exp2f gives.
//
// Constants: c1 to c4, exp2f's coefficients, widened exactly; W = window,
// in binary64 ulps of y, above the bound of 3.2 ulps with a wide margin;
// 1.5 * 2^19 = exp2f_shift; 126 = exp2f_normal_limit, the bound on |x| of
// a block's first step, and 2016 = 16 * 126 the largest |m|; run_steps,
// the steps handed to the exact steps at a time; block_steps, the steps of
// a block.
#include <immintrin.h>

#include <bit>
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

// The largest |m| of the common step, 16 * 126, and the index of an m,
// m + largest_m - 1, which pass 1 forms from t's pattern 0x49400000 + m:
// from -1 to 4031 (the entry at index i is entries.e[i + 1]).
constexpr int largest_m = 2016;
static_assert(std::bit_cast<float>(exp2f_normal_limit) * 16 == largest_m, "m = 16 x for the largest x");
constexpr std::uint32_t index_bias = 0x49400000u - (largest_m - 1);
constexpr std::uint32_t largest_index = 2 * largest_m - 1;

// exp2f's scaled entry s * 2^k for every m of the common step, the value
// of the pattern exp2f_scaled_table[m & 15] + (pattern(t) << 48) modulo
// 2^64 (exp2f_core.hpp), the entry's pattern with k added to its exponent
// field (every one of them normal: 2^-126 <= s * 2^k < 2^127).  32,264 bytes;
// the arguments of a call touch the entries of their own range alone (640
// of them, 5 KB, for |x| <= 20).
struct Entries {
    double e[2 * largest_m + 1];
};
alignas(64) constexpr Entries entries = [] {
    Entries t{};
    for (int m = -largest_m; m <= largest_m; ++m) {
        const std::uint32_t tb = 0x49400000u + static_cast<std::uint32_t>(m);
        t.e[m + largest_m] =
            std::bit_cast<double>(exp2f_scaled_table[tb & 15] + (static_cast<std::uint64_t>(tb) << 48));
    }
    return t;
}();

// Step 1 on sixteen arguments: z (binary32) and the index of m; returns
// whether every index lies in [0, 4031], that is m in [-2015, 2016]
// (-125.97 < x <= 126.03; t's pattern, and so the index, is far out of
// range for every other argument, NaN and inf included).
__attribute__((always_inline)) inline bool reduce(const float* x, float* z, std::int32_t* index) {
    const __m256 shift = _mm256_set1_ps(exp2f_shift);
    __m256i i[groups];
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
        const __m256 xv = _mm256_loadu_ps(x + 8 * g);
        const __m256 t = _mm256_add_ps(xv, shift);
        _mm256_store_ps(z + 8 * g, _mm256_sub_ps(xv, _mm256_sub_ps(t, shift)));  // exact
        i[g] = _mm256_sub_epi32(_mm256_castps_si256(t), _mm256_set1_epi32(static_cast<int>(index_bias)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(index + 8 * g), i[g]);
    }
    static_assert(groups == 2, "two groups of eight per step");
    const __m256i largest = _mm256_set1_epi32(static_cast<int>(largest_index));
    const __m256i within = _mm256_cmpeq_epi32(_mm256_max_epu32(_mm256_max_epu32(i[0], i[1]), largest), largest);
    return _mm256_testc_si256(within, _mm256_set1_epi32(-1));
}

// The entries of four arguments, from their stored indices.  The empty
// statement that takes the four indices keeps the loads as four loads at
// addresses in general registers: a compiler could otherwise form a
// gather, which costs as much as ten permutes on the processors measured
// (docs/performance.md).
__attribute__((always_inline)) inline __m256d entries4(const std::int32_t* index) {
    std::int64_t i0 = index[0], i1 = index[1], i2 = index[2], i3 = index[3];
    __asm__("" : "+r"(i0), "+r"(i1), "+r"(i2), "+r"(i3));
    const double* e = entries.e + 1;
    const __m128d lo = _mm_loadh_pd(_mm_load_sd(e + i0), e + i1);
    const __m128d hi = _mm_loadh_pd(_mm_load_sd(e + i2), e + i3);
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(lo), hi, 1);
}

// Step 2's evaluation on four lanes.
inline __m256d fast(__m256d B, __m256d z) {
    const __m256d A = _mm256_mul_pd(B, z);
    const __m256d R = _mm256_fmadd_pd(z, _mm256_set1_pd(c4), _mm256_set1_pd(c3));
    const __m256d H = _mm256_fmadd_pd(z, R, _mm256_set1_pd(c2));
    const __m256d Q = _mm256_fmadd_pd(z, H, _mm256_set1_pd(c1));
    return _mm256_fmadd_pd(A, Q, B);
}

// Step 4's distances: for the lanes of y0 (arguments 0-3 of a group) and
// y1 (4-7), in the order 0 1 4 5 2 3 6 7, the low words' bits 5-28 after
// the window's offset, zero exactly for a lane within the window.
inline __m256i distance(__m256d y0, __m256d y1) {
    static_assert(2 * window == 32, "the test reads bits 5-28");
    const __m256i w = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castpd_ps(y0), _mm256_castpd_ps(y1), 0x88));
    return _mm256_and_si256(_mm256_add_epi32(w, _mm256_set1_epi32(window - (1 << 28))), _mm256_set1_epi32(0x1FFFFFE0));
}

// Whether the sign bit of a 32-bit lane of v is set.
inline bool any_sign(__m256i v) { return !_mm256_testz_ps(_mm256_castsi256_ps(v), _mm256_castsi256_ps(v)); }

// The bits of a mask in the order 0 1 4 5 2 3 6 7 (distance's) moved to
// the arguments' order.
inline unsigned argument_order(unsigned b) { return (b & 0xC3u) | ((b & 0x0Cu) << 2) | ((b & 0x30u) >> 2); }

// The flagged lanes of sixteen evaluated y, bit i for argument i.
inline unsigned flags(const __m256d y[vectors]) {
    unsigned flagged = 0;
    EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
        const __m256i zero = _mm256_cmpeq_epi32(distance(y[2 * g], y[2 * g + 1]), _mm256_setzero_si256());
        flagged |= argument_order(static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(zero)))) << (8 * g);
    }
    return flagged;
}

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

// The common step over a block: up to block_steps steps of sixteen, the
// first with every argument in [-126, 126], the others with every m in
// [-2015, 2016], in two passes: step 1 (z and the indices stored), then
// steps 2 to 4.
constexpr std::size_t block_steps = 32;

struct Block {
    alignas(32) float z[block_steps * step];
    alignas(32) std::int32_t index[block_steps * step];
};

// Pass 1: step 1 on the steps before the first of at most most whose
// indices are not all in range; returns their count.  The first step,
// which the caller has found clean (needs_other), is taken whatever its
// indices: its m may be -2016 (-126 <= x <= -125.97), index -1.
// cppcheck-suppress constParameter ; the block is written through the stores' pointers
__attribute__((always_inline)) inline std::size_t pass1(Block& b, const float* x, std::size_t most) {
    reduce(x, b.z, b.index);
    std::size_t steps = 1;
    while (steps < most && reduce(x + step * steps, b.z + step * steps, b.index + step * steps)) ++steps;
    return steps;
}

// One step's y from the block (pass 2, and the flagged lanes' search).
__attribute__((always_inline)) inline void evaluate(const Block& b, std::size_t k, __m256d y[vectors]) {
    EXP2F_UNROLL for (std::size_t v = 0; v < vectors; ++v) {
        const __m256d z = _mm256_cvtps_pd(_mm_load_ps(b.z + k + 4 * v));  // exact
        y[v] = fast(entries4(b.index + k + 4 * v), z);
    }
}

// The flagged lanes of a block, found again step by step and recomputed
// by the exact steps from x = (t - 1.5 * 2^19) + z, where t - 1.5 * 2^19 =
// m/16 (exact for |m| <= 2016) and the sum is exact, x being a binary32
// value.
[[gnu::noinline, gnu::cold]] void flagged_lanes(const Block& b, float* y, std::size_t steps) {
    for (std::size_t k = 0; k < step * steps; k += step) {
        __m256d r[vectors];
        evaluate(b, k, r);
        const unsigned flagged = flags(r);
        if (flagged == 0) continue;
        alignas(32) float x[step];
        EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) {
            const __m256i m = _mm256_sub_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(b.index + k + 8 * g)),
                                               _mm256_set1_epi32(largest_m - 1));
            const __m256 m16 = _mm256_mul_ps(_mm256_cvtepi32_ps(m), _mm256_set1_ps(0.0625f));  // exact
            _mm256_store_ps(x + 8 * g, _mm256_add_ps(m16, _mm256_load_ps(b.z + k + 8 * g)));   // exact
        }
        exp2f_array_exact_lanes(y + k, x, flagged);
    }
}

// Pass 2: steps 2 to 4, the least distance kept over the block.
__attribute__((always_inline)) inline void pass2(const Block& b, float* y, std::size_t steps) {
    __m256i least = _mm256_set1_epi32(-1);
    for (std::size_t k = 0; k < step * steps; k += step) {
        __m256d r[vectors];
        evaluate(b, k, r);
        EXP2F_UNROLL for (std::size_t v = 0; v < vectors; ++v) _mm_storeu_ps(y + k + 4 * v, _mm256_cvtpd_ps(r[v]));
        EXP2F_UNROLL for (std::size_t g = 0; g < groups; ++g) least =
            _mm256_min_epu32(least, distance(r[2 * g], r[2 * g + 1]));
    }
    if (any_sign(_mm256_cmpeq_epi32(least, _mm256_setzero_si256()))) [[unlikely]]
        flagged_lanes(b, y, steps);
}

// One block from x and y; returns the arguments done: the steps before the
// first one (of at most block_steps, within n) whose indices are out of
// range, at least one (the caller has found the first step clean; the
// next block starts at that step, which the caller tests again).
__attribute__((always_inline)) inline std::size_t common_steps(float* y, const float* x, std::size_t n) {
    Block b;
    const std::size_t steps = pass1(b, x, n / step < block_steps ? n / step : block_steps);
    pass2(b, y, steps);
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

// The kernel for the frame (batch/frame.h): the common step, a block at a
// time; the steps with special arguments or results below 2^-126, and the
// last 1 to 15 arguments, go to exp2f_array_avx2, a run at a time (it
// reads each argument before it stores the result, as an in-place call
// needs, and the mode is already the default).
struct Kernel {
    static constexpr std::size_t lanes = step;
    struct context {};
    static context load() { return {}; }
    __attribute__((always_inline)) static std::size_t block(float* y, const float* x, std::size_t n, const context&) {
        return common_steps(y, x, n);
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

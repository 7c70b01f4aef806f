// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// batch/neon.cpp - the batch routine with AArch64 Advanced SIMD
// (NEON), eight arguments per step: the reduction on binary32 lanes, four
// per vector, and a fast evaluation with fused multiply-adds on binary64
// lanes, two per vector.  Special arguments get exp2f's answers by masks.
// Where the evaluation's value y lies so close to a binary32 rounding
// boundary that y and the exact steps' value r might narrow differently,
// or where a result is below 2^-126, the step is finished out of line,
// with scalar exp2f (exp2f_local) for the lanes the rounding test flags.
// Every other lane narrows y, which gives r's binary32 value, that is
// exp2f's bits.
//
// Method, four lanes of x at a time, in the steps of s_exp2f.cpp (step 1,
// the classification, is the decision's |x| <= 126):
//   2. Reduce, in binary32, as exp2f's step 2: t = x + 0x1.8p19, whose
//      pattern is 0x49400000 + m with m = 16x rounded to nearest (ties to
//      even); z = x - (t - 0x1.8p19), exact, |z| <= 1/32.  The same t, m
//      and z as exp2f's.
//   3. The scaled entry B = s * 2^k, the binary64 pattern
//      exp2f_scaled_table[m & 15] + (pattern(t) << 48) (exp2f_core.hpp),
//      formed as two 32-bit words: the table's high and low words are two
//      64-byte tables of four registers each, and one TBL per table picks
//      each lane's word by the byte indices 4 (m & 15) + {0, 1, 2, 3}.
//      Adding pattern(t) << 48 in 64 bits leaves the low word as it is and
//      adds pattern(t) << 16 to the high word modulo 2^32, so the high
//      word gets that in 32-bit lanes.  The words are interleaved (ZIP1,
//      ZIP2) into two vectors of two binary64 lanes, and z is widened
//      (exactly) beside them.
//   4. Evaluate, on each pair of binary64 lanes, with the coefficients
//      c1 to c4 of exp2f (widened exactly) as lanes of two registers
//      (FMLA by element, so that no accumulator is a constant to copy):
//          v1 = B * z, v2 = v1 * z, v3 = v2 * z, v4 = v3 * z   (rounded)
//          y = fma(fma(fma(fma(B, v1, c1), v2, c2), v3, c3), v4, c4)
//      that is B + c1 B z + c2 B z^2 + c3 B z^3 + c4 B z^4, the exact
//      steps' polynomial, with other roundings.
//   5. Narrow y to binary32 (FCVTN, FCVTN2: one rounding, to nearest with
//      ties to even, subnormal results included, in the default mode that
//      common/fpmode.h sets).
//   Then decide.  A lane is done by step 5 when |x| <= 126 and y is at least
//      16 ulp(y) from every binary32 rounding boundary (see the bound
//      below); when all eight lanes are, the step stores them.  Otherwise
//      the special lanes get exp2f's answers by masks: x >= 128 (+inf
//      included) +inf, x <= -150 (-inf included) +0, a NaN x + x; the
//      rounding test is taken on every lane of the main path (-150 < x <
//      128), for results below 2^-126 on y + 2^-126; if it flags a lane,
//      exp2f8_lanes takes the step, with exp2f_local(x) for the lanes it
//      flags.
//
// Why step 4 is within 6.4 ulp(y) of the exact steps' value r.  The exact
// steps (exp2f_core.hpp), with the same B and z, compute u = B * z,
// p = z * c2 + c1, q = z * c4 + c3, a = p * u + B, b = ((z * z) * u) * q,
// r = a + b, one rounding per operation; v1 = u.  Work unscaled (s, the
// table entry, in place of B): every value here is the unscaled one times
// 2^k, exactly, since none leaves the normal binary64 range (B >= 2^-151;
// a non-zero z is at least 2^-149, so |v4| >= 2^-747).  With e = 2^-53, V
// and the bounds on u, p and q of the exact steps' lemma (common/core.h):
//   Exact steps: r is within 2.067 e s of V (the lemma).
//   Fast: z c2 and z c4 are exact (24-bit factors), and p and q are the
//   roundings of c1 + c2 z and c3 + c4 z, so F = s + u (c1 + c2 z + c3 z^2
//   + c4 z^3) is within |u| e (p + q z^2) < 0.0220 e s of V.  The terms
//   c2 v2, c3 v3, c4 v4 carry the roundings of v2 (one), v3 (two) and v4
//   (three): < (2.4e-4 + 4e-6 + 1e-7) e s.  Each of the four sums, all of
//   them below 1.0220 s in magnitude, rounds with error < 1.0220 e s.  So
//   y is within 4.089 e s of F.
// Hence |y - r| < (4.089 + 0.022 + 2.067) e s < 6.18 e s, and since
// s < 1.0225 V, y > 0.99 V and e y < ulp(y) for a binary64 y in the normal
// range,
//     |y - r| < 6.4 ulp(y).
// For |x| <= 2^-25 (zeros and subnormals too), which exp2f answers with 1
// without the main path: m = 0, B = 1, z = x, and y lies within
// 0.7 * 2^-25 of 1, inside (1 - 2^-25, 1 + 2^-24): it narrows to 1, and the
// rounding test passes (y is more than 2^-27 from both boundaries).
//
// The rounding test on y's pattern.  For y >= 2^-126 (a normal binary32
// result, or 2^-126 - 2^-150 < y, whose rounding position is the same) the
// binary32 grid keeps 23 of the 52 fraction bits, so the boundaries (the
// midpoints between adjacent binary32 values) are where the 29 bits below
// them equal 2^28, and those bits minus 2^28 are the signed distance in
// ulp(y) (the boundaries nearest y lie in its own binade, every power of
// two being a binary32 value).  The 29 bits are the low word's bits 0-28:
// with the low words of four lanes in one vector (UZP1), a lane is near a
// boundary when (word + W - 2^28) mod 2^29 < 2W, that is when its bits
// 5-28 are all zero (2W = 2^5), which CMTST reads: the lanes up to 16
// ulp(y) below and 15 above a boundary are flagged.  An unflagged y is at
// least 16 ulp(y) from every boundary, more than the bound of 6.4, so r
// lies on the same side of every boundary as y, and on none: y and r
// narrow to the same binary32 value.  For y < 2^-126 the test reads
// y + 2^-126 (rounded), which the lemma of common/core.h on results below
// 2^-126 justifies: an unflagged y is at least 15.5 * 2^-178 from every
// boundary, more than its error bound, 6.4 ulp(y) <= 3.2 * 2^-178.
//
// Constants: 0x1.8p19 is exp2f_shift; W = 16 (window) is the test's
// half-width in ulp(y), above the bound of 6.4 with room, and narrow
// enough that few lanes are flagged (docs/performance.md gives the count);
// 126 bounds the arguments whose results are normal and need no other
// test; 128 and -150 are exp2f's overflow and underflow thresholds; the
// table words are exp2f_scaled_table's, the byte pattern 0x03020100 the
// offsets of a word's four bytes in TBL's indices.
//
// Special lanes: their t, z and B are garbage, but every step is defined
// (the table index is m & 15, always in range) and no exception traps (the
// default mode masks them all); special_lanes overwrites them.  The lanes
// with -150 < x <= -128 stay on the main path, as in exp2f.
//
// Built for AArch64 little-endian (the word order of the lanes above);
// Advanced SIMD and FMA are part of the base architecture.  Every function
// of this file is exp2f_array_neon or in the namespace neon, the one place
// of the library's AArch64 build outside the scalar fast evaluation where
// the build checks allow fused operations (tests/CMakeLists.txt); nothing
// is contracted by the compiler (-ffp-contract=off applies), the fused
// operations are the intrinsics written out below.
#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "exp2f.h"
#include "exp2f_dispatch.h"
#include "common/core.h"
#include "batch/frame.h"

#if !defined(__aarch64__) || !defined(__ARM_NEON) || !defined(__ARM_FEATURE_FMA)
#error "batch/neon.cpp is for AArch64, with Advanced SIMD and FMA"
#endif
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "batch/neon.cpp reads the low words of binary64 lanes as little-endian AArch64 lays them out"
#endif

namespace {
namespace neon {

using exp2f_wide::c1, exp2f_wide::c2, exp2f_wide::c3, exp2f_wide::c4;  // common/core.h

// The rounding test's window, in binary64 ulps of y (common/core.h).
constexpr std::uint32_t window = static_cast<std::uint32_t>(exp2f_fast_window);

// The high (shift 32) or low (shift 0) words of exp2f_scaled_table, in
// the order of its entries: a 64-byte table for TBL.
struct words16 {
    alignas(16) std::uint32_t w[16];
};
constexpr words16 table_words(unsigned shift) {
    words16 r{};
    for (unsigned n = 0; n < 16; ++n) r.w[n] = static_cast<std::uint32_t>(exp2f_scaled_table[n] >> shift);
    return r;
}
constexpr words16 high_words = table_words(32), low_words = table_words(0);

struct table {
    uint8x16x4_t hi, lo;
};
inline table load_table() {
    return {vld1q_u8_x4(reinterpret_cast<const std::uint8_t*>(high_words.w)),
            vld1q_u8_x4(reinterpret_cast<const std::uint8_t*>(low_words.w))};
}

// All ones where |x| <= |limit| (FACGE; GCC 12 makes vcageq_f32 with a
// constant operand an FABS and an FCMGE).
inline uint32x4_t abs_at_most(float32x4_t x, float32x4_t limit) {
#if defined(__clang__)
    return vcageq_f32(limit, x);
#else
    uint32x4_t r;
    __asm__("facge %0.4s, %1.4s, %2.4s" : "=w"(r) : "w"(limit), "w"(x));
    return r;
#endif
}

// Step 4 on two lanes.
inline float64x2_t fast2(float64x2_t B, float64x2_t z) {
    const float64x2_t c12 = {c1, c2}, c34 = {c3, c4};
    const float64x2_t v1 = vmulq_f64(B, z), v2 = vmulq_f64(v1, z), v3 = vmulq_f64(v2, z), v4 = vmulq_f64(v3, z);
    float64x2_t y = vfmaq_laneq_f64(B, v1, c12, 0);
    y = vfmaq_laneq_f64(y, v2, c12, 1);
    y = vfmaq_laneq_f64(y, v3, c34, 0);
    return vfmaq_laneq_f64(y, v4, c34, 1);
}

// y of lanes 0-1 and 2-3.
struct unrounded {
    float64x2_t lo, hi;
};

// Steps 2 to 4 on four lanes.
inline unrounded evaluate4(float32x4_t x, const table& T) {
    const float32x4_t shift = vdupq_n_f32(exp2f_shift);
    const float32x4_t t = vaddq_f32(x, shift);
    const uint32x4_t tbits = vreinterpretq_u32_f32(t);  // 0x49400000 + m
    const float32x4_t z = vsubq_f32(x, vsubq_f32(t, shift));
    // Byte indices 4 (m & 15) + {0, 1, 2, 3} in each lane.
    const uint8x16_t index = vreinterpretq_u8_u32(
        vorrq_u32(vmulq_u32(vandq_u32(tbits, vdupq_n_u32(15)), vdupq_n_u32(0x04040404)), vdupq_n_u32(0x03020100)));
    const uint32x4_t high = vmlaq_u32(vreinterpretq_u32_u8(vqtbl4q_u8(T.hi, index)), tbits, vdupq_n_u32(1u << 16));
    const uint32x4_t low = vreinterpretq_u32_u8(vqtbl4q_u8(T.lo, index));
    const float64x2_t B01 = vreinterpretq_f64_u32(vzip1q_u32(low, high));
    const float64x2_t B23 = vreinterpretq_f64_u32(vzip2q_u32(low, high));
    return {fast2(B01, vcvt_f64_f32(vget_low_f32(z))), fast2(B23, vcvt_high_f64_f32(z))};
}

// Step 5.
inline float32x4_t narrow(unrounded y) { return vcvt_high_f32_f64(vcvt_f32_f64(y.lo), y.hi); }

// All ones in the lanes whose y is clear of every rounding boundary of a
// result of 2^-126 or more (the decision: bits 5-28 of word + W - 2^28 not all
// zero).
inline uint32x4_t clear_of_boundary(unrounded y) {
    static_assert(2 * window == 32, "the test reads bits 5-28");
    const uint32x4_t words = vuzp1q_u32(vreinterpretq_u32_f64(y.lo), vreinterpretq_u32_f64(y.hi));
    return vtstq_u32(vaddq_u32(words, vdupq_n_u32(window - (1u << 28))), vdupq_n_u32(0x1FFFFFE0));
}

// The special lanes of r (batch/frame.h's rule).  Sets main to the lanes
// of the main path (-150 < x < 128).
inline float32x4_t special_lanes(float32x4_t r, float32x4_t x, uint32x4_t& main) {
    const uint32x4_t over = vcgeq_f32(x, vdupq_n_f32(128.0f));
    const uint32x4_t under = vcleq_f32(x, vdupq_n_f32(-150.0f));
    const uint32x4_t number = vceqq_f32(x, x);
    main = vbicq_u32(number, vorrq_u32(over, under));
    r = vbslq_f32(over, vdupq_n_f32(__builtin_huge_valf()), r);
    r = vreinterpretq_f32_u32(vbicq_u32(vreinterpretq_u32_f32(r), under));
    return vbslq_f32(number, r, vaddq_f32(x, x));
}

// The value whose low 29 bits the test reads: y for y >= 2^-126, and
// y + 2^-126 for a subnormal result.
inline float64x2_t tested(float64x2_t y) {
    const float64x2_t tiny = vdupq_n_f64(0x1p-126);
    return vbslq_f64(vcltq_f64(y, tiny), vaddq_f64(y, tiny), y);
}

// Eight lanes, from x[0..7] to y[0..7]; y == x is allowed (every argument
// is read before any result is stored).  False, with nothing stored, if
// the rounding test leaves a lane to exp2f_local: the step is
// exp2f8_lanes'.
inline bool exp2f8(float* y, const float* x, const table& T) {
    const float32x4_t xa = vld1q_f32(x), xb = vld1q_f32(x + 4);
    const unrounded ya = evaluate4(xa, T), yb = evaluate4(xb, T);
    float32x4_t ra = narrow(ya), rb = narrow(yb);
    // |x| <= 126 (NaN excluded) and clear of every boundary.
    const float32x4_t normal = vdupq_n_f32(126.0f);
    const uint32x4_t done = vandq_u32(vandq_u32(abs_at_most(xa, normal), clear_of_boundary(ya)),
                                      vandq_u32(abs_at_most(xb, normal), clear_of_boundary(yb)));
    if (vminvq_u32(done) == 0) [[unlikely]] {
        // The special lanes, and the rounding test on every lane of the
        // main path; if one has x < -126, on y + 2^-126 for results below
        // 2^-126.
        uint32x4_t main_a, main_b;
        ra = special_lanes(ra, xa, main_a);
        rb = special_lanes(rb, xb, main_b);
        const float32x4_t small = vdupq_n_f32(-126.0f);
        uint32x4_t flagged =
            vorrq_u32(vbicq_u32(main_a, clear_of_boundary(ya)), vbicq_u32(main_b, clear_of_boundary(yb)));
        if (vmaxvq_u32(vorrq_u32(vandq_u32(main_a, vcltq_f32(xa, small)), vandq_u32(main_b, vcltq_f32(xb, small)))) !=
            0)
            flagged = vorrq_u32(vbicq_u32(main_a, clear_of_boundary({tested(ya.lo), tested(ya.hi)})),
                                vbicq_u32(main_b, clear_of_boundary({tested(yb.lo), tested(yb.hi)})));
        if (vmaxvq_u32(flagged) != 0) [[unlikely]]
            return false;
    }
    vst1q_f32(y, ra);
    vst1q_f32(y + 4, rb);
    return true;
}

// A step with lanes near a boundary: those lanes by exp2f_local, the
// others as exp2f8 gives them.  Out of line, so that the loop holds no
// call.
[[gnu::noinline]] void exp2f8_lanes(float* y, const float* x) {
    const table T = load_table();
    float r[8], xs[8];
    std::uint32_t flagged[8];
    for (int h = 0; h < 8; h += 4) {
        const float32x4_t xh = vld1q_f32(x + h);
        const unrounded yh = evaluate4(xh, T);
        uint32x4_t main;
        vst1q_f32(r + h, special_lanes(narrow(yh), xh, main));
        vst1q_u32(flagged + h, vbicq_u32(main, clear_of_boundary({tested(yh.lo), tested(yh.hi)})));
        vst1q_f32(xs + h, xh);
    }
    for (int i = 0; i < 8; ++i)
        if (flagged[i]) r[i] = exp2f_local(xs[i]);
    std::memcpy(y, r, sizeof r);
}

// The arrays, in the default mode (batch/frame.h; kept out of line so that
// none of its work is moved across the mode's change and restoration).
// The inner loop runs until a step needs exp2f8_lanes.
[[gnu::noinline]] void exp2f_array8(float* y, const float* x, std::size_t n) {
    while (n >= 8) {
        const table T = load_table();
        for (; n >= 8 && exp2f8(y, x, T); n -= 8, x += 8, y += 8) {}
        if (n >= 8) {
            exp2f8_lanes(y, x);
            n -= 8, x += 8, y += 8;
        }
    }
    if (n != 0) {
        // The last 1 to 7 arguments, through a zero-padded buffer.
        float buf[8] = {};
        std::memcpy(buf, x, n * sizeof(float));
        if (!exp2f8(buf, buf, load_table())) exp2f8_lanes(buf, buf);
        std::memcpy(y, buf, n * sizeof(float));
    }
}

}  // namespace neon
}  // namespace

extern "C" void exp2f_array_neon(float* y, const float* x, std::size_t n) {
    frame::in_default_mode<neon::exp2f_array8>(y, x, n);
}

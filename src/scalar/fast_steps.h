/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// fast_steps.h - the fast evaluation of exp2f's main path, shared by its
// builds for each instruction set: scalar/fast_fma.cpp (FMA, the exact
// steps' reduction) and scalar/fast_avx512.cpp (AVX-512, the same reduction
// formed by other instructions).  Both evaluate the same values with the
// same operations.  The steps are numbered as in the method of s_exp2f.cpp.
//
// Method
//   The same t, z and s as steps 2 and 3 (called B here), and with
//   Q = c1 + c2 z + (c3 + c4 z) z^2 evaluated as
//   fma(fma(c4, z, c3), z*z, fma(c2, z, c1)):
//        y' = fma(B * z, Q, B)
//   Its exact value is the same as that of step 4, s (1 + c1 z + c2 z^2 +
//   c3 z^3 + c4 z^4), so the two differ by rounding errors alone.  The two
//   halves of Q are independent, so a single call waits for two fused
//   operations after z*z, not three; the batch kernel with AVX-512
//   (batch/avx512.cpp), bound by the number of operations rather than by
//   one call's latency, uses Horner's order instead, with its own bound.
//
// Error bound
//   In units of u = 2^(k-53) (the values below unscaled, k = 0; the scaling
//   is exact in both, as in step 4), with s < 1.355, |z| <= 1/32, and a
//   rounding error of at most u |v| for a result v, or half an ulp:
//     step 4: the additions giving a and y, results below 2, 1 each; the
//       rounding of u (|u| < 0.0424) times c1 + z c2 (< 0.701), of
//       c1 + z c2 times |u|, and of the product p (< 0.0297), 0.0297
//       each; z c2 (< 0.0076) times |u|, 0.0004; b < 2.4e-6 with four
//       roundings, below 1e-5: in all at most 2.09.
//     fast: the last fma, result below 2, 1; B z (< 0.0424) times Q
//       (< 0.703), 0.0298; fma(c2, z, c1) and Q, both in [0.5, 1), half
//       an ulp, 0.5, times |B z|, 0.0212 each; z*z and fma(c4, z, c3),
//       weighted by |B z| z^2 < 4.2e-5, below 1e-5: in all at most 1.08.
//   The products of these relative errors add less than 1e-10, so
//   |y' - y| < 3.2 u.  Both lie above 0.69 2^k, so u <= ulp(y') and
//   |y' - y| < 3.2 ulp(y').
//
// Rounding test
//   For x >= -126, the 29 bits of pattern(y') below the binary32 rounding
//   position more than exp2f_fast_window = 16 units (common/core.h) from
//   half their range, that is y' more than 16 ulp(y') from the midpoint
//   between two binary32 neighbours (binade boundaries of y' fall on
//   binary32 values, far from any midpoint); for x < -126, the residual of
//   the rounding to a multiple of 2^-149 more than 2^-173 (at least 16
//   ulp(y'), as y' < 2^-125) from half of 2^-149.  Where it passes, y lies
//   on the same side of every midpoint as y', and the rounding of y' is the
//   result of step 5; elsewhere exp2f_exact carries out steps 2 to 5.  The
//   number of arguments that fall back is in docs/accuracy.md (counted by
//   tests/test_stage.cpp for every argument of the main path); the IEEE
//   exceptions are those of steps 2 to 5, which the exhaustive test checks
//   for every argument of the main path.
//
// The file that includes this one defines before it, in its unnamed
// namespace, exp2f_reduced fast_reduce(float x), which must give exactly
// the s (here B) and z of reduce() (scalar/binary64_steps.h) for every
// argument of the main path.  Everything here has internal linkage, so each
// build's code stays its own.  Each fused operation is written out
// (__builtin_fma), and nothing else is contracted (-ffp-contract=off, as
// for every file of the library).  The exact steps it falls back on are
// code of s_exp2f.cpp, compiled without FMA.
#pragma once

#include <stdint.h>

#include "exp2f.h"
#include "common/core.h"
#include "scalar/binary64_steps.h"

#if defined(__x86_64__) && !defined(__FMA__)
#error "the fast evaluation must be compiled with -mfma (the library's CMakeLists.txt gives its files the option)"
#endif
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace {

// The low 29 bits of a binary64 pattern: those below the rounding position
// of a normal binary32 result; half of their range is the midpoint between
// two binary32 neighbours.
constexpr uint64_t exp2f_low29 = (uint64_t{1} << 29) - 1;
constexpr uint64_t exp2f_half29 = uint64_t{1} << 28;

inline double fast_fused(double a, double b, double c) { return __builtin_fma(a, b, c); }

// y' for x on the main path: the reduction of the exact steps (t, m/16 and
// z exact, B the table entry times 2^k), then y' = B + (B z) Q(z) with
// Q = c1 + c2 z + (c3 + c4 z) z^2, in three fused operations and three
// products.
inline double fast_unrounded(float x) {
    const exp2f_reduced r = fast_reduce(x);
    const double b = r.s, z = r.z;
    const double a = b * z;
    const double z2 = z * z;
    const double q = fast_fused(fast_fused(static_cast<double>(exp2f_c4), z, static_cast<double>(exp2f_c3)), z2,
                                fast_fused(static_cast<double>(exp2f_c2), z, static_cast<double>(exp2f_c1)));
    return fast_fused(a, q, b);
}

// The rounding test: whether y' is far enough from every rounding
// boundary of the result that the exact steps' y, within the error bound
// of it, rounds the same way.  For a normal result: y's low 29 bits
// outside the window of the midpoint.
inline bool fast_decides_normal(double y) {
    const uint64_t ybits = __builtin_bit_cast(uint64_t, y);
    return ((ybits - (exp2f_half29 - exp2f_fast_window)) & exp2f_low29) > 2 * exp2f_fast_window;
}

// For x < -126, where the rounding position is 2^-149: d - 2^-97 is y
// rounded to it (narrow_small) and e = y - (d - 2^-97) the rounding's
// residual, both exact (Sterbenz; e is a multiple of ulp(y), and
// |e| <= 2^-150, with equality only at a midpoint).  y is within the
// window of a midpoint when |e| >= 2^-150 - 2^-173: since y < 2^-125,
// ulp(y) <= 2^-177, so 2^-173 is at least 16 ulp(y).
inline bool fast_decides_small(double y) {
    const double d = y + exp2f_subnormal_shift;
    const double e = y - (d - exp2f_subnormal_shift);
    return __builtin_fabs(e) < 0x1p-150 - 0x1p-173;
}

}  // namespace

namespace {
// A result of 2^-126 or more (2^-25 < |x| <= 126, or 126 < x < 128):
// rounded by the conversion where the test decides.
inline float fast_normal_result(float x) {
    const double y = fast_unrounded(x);
    if (!fast_decides_normal(y)) [[unlikely]]
        return exp2f_exact(x);
    return static_cast<float>(y);
}

// -150 < x < -126: results below 2^-126.  The including file makes it a
// function of its own (exp2f_fast_small in scalar/fast_fma.cpp), reached by one
// jump, with no branch inside but the rounding test's.
[[maybe_unused]] inline float fast_small_results(float x) {
    const double y = fast_unrounded(x);
    if (!fast_decides_small(y)) [[unlikely]]
        return exp2f_exact(x);
    return narrow_small(y);
}
}  // namespace

namespace {
// exp2f by the fast evaluation, for every argument.  2^-25 < |x| <= 126,
// the normal results, by one unsigned comparison (as in exp2f_exact); then
// the rest of the main path, -150 < x < -126 (by exp2f_fast_small, the
// FMA build's function, for both builds) and 126 < x < 128; every other
// argument is the exact steps'.
inline float fast_entry(float x) {
    const uint32_t ix = __builtin_bit_cast(uint32_t, x);
    if (exp2f_normal_result(ix)) [[likely]]
        return fast_normal_result(x);
    if (exp2f_small_result(ix)) return exp2f_fast_small(x);
    if (exp2f_large_result(ix)) return fast_normal_result(x);
    return exp2f_exact(x);
}
}  // namespace

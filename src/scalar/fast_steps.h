// exp2f_fast_steps.h - the fast evaluation of exp2f's main path, shared by
// its builds for each instruction set: s_exp2f_fma.cpp (FMA, the exact
// steps' reduction) and s_exp2f_avx512.cpp (AVX-512, the same reduction
// formed by other instructions).  Both evaluate the same values with the
// same operations; the method, the error bound and the window are
// described at the top of s_exp2f.cpp.
//
// The file that includes this one defines before it, in its unnamed
// namespace, exp2f_reduced fast_reduce(float x), which must give exactly
// the s (here B) and z of reduce() (s_exp2f_variants.h) for every argument
// of the main path.  Everything here has internal linkage, so each build's
// code stays its own.  Each fused operation is written out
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

// The rounding test's window, in units of the last place of y: wider than
// the bound on |y_fast - y_exact| with a margin.
constexpr uint64_t exp2f_fast_window = 16;

// The low 29 bits of a binary64 pattern: those below the rounding position
// of a normal binary32 result; half of their range is the midpoint between
// two binary32 neighbours.
constexpr uint64_t exp2f_low29 = (uint64_t{1} << 29) - 1;
constexpr uint64_t exp2f_half29 = uint64_t{1} << 28;

inline double fused(double a, double b, double c) { return __builtin_fma(a, b, c); }

// y' for x on the main path: the reduction of the exact steps (t, m/16 and
// z exact, B the table entry times 2^k), then y' = B + (B z) Q(z) with
// Q = c1 + c2 z + (c3 + c4 z) z^2, in three fused operations and three
// products.
inline double fast_unrounded(float x) {
    const exp2f_reduced r = fast_reduce(x);
    const double b = r.s, z = r.z;
    const double a = b * z;
    const double z2 = z * z;
    const double q = fused(fused(static_cast<double>(exp2f_c4), z, static_cast<double>(exp2f_c3)), z2,
                           fused(static_cast<double>(exp2f_c2), z, static_cast<double>(exp2f_c1)));
    return fused(a, q, b);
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

// Either, by the argument's pattern (for the tests, which run the stages
// on their own).
[[maybe_unused]] inline bool fast_decides(uint32_t ix, double y) {
    return ix > exp2f_small_results ? fast_decides_small(y) : fast_decides_normal(y);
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
// function of its own (exp2f_fast_small in s_exp2f_fma.cpp), reached by one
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
    if (exp2f_small_result(ix))
        return exp2f_fast_small(x);
    if (exp2f_large_result(ix))
        return fast_normal_result(x);
    return exp2f_exact(x);
}
}  // namespace

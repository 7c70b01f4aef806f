// s_exp2f_fma.cpp - the fast evaluation of exp2f's main path: the same
// reduction, table entry and coefficients as the exact steps
// (s_exp2f.cpp), re-associated around fused multiply-adds, and a rounding
// test that returns its result only where it is provably the exact steps'
// result; elsewhere the exact steps decide.  The method, the error bound
// and the window are described at the top of s_exp2f.cpp.
//
// This is the only file of the library compiled with -mfma on x86-64 (its
// build options); each fused operation in it is written out as one
// (__builtin_fma), and nothing else is contracted (-ffp-contract=off, as
// for every file of the library).  The exact steps it falls back on are
// code of s_exp2f.cpp, compiled without FMA.
#include "exp2f.h"
#include "exp2f_constants.h"
#include "s_exp2f_variants.h"

#include <stdint.h>

#if EXP2F_FAST_ENTRY

#if defined(__x86_64__) && !defined(__FMA__)
#error "s_exp2f_fma.cpp must be compiled with -mfma (the library's CMakeLists.txt gives it the option)"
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
    const exp2f_reduced r = reduce(x);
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

// -150 < x < -126: results below 2^-126.  A function of its own, reached
// by one jump, with no branch inside but the rounding test's.
[[gnu::noinline]] float fast_small_results(float x) {
    const double y = fast_unrounded(x);
    if (!fast_decides_small(y)) [[unlikely]]
        return exp2f_exact(x);
    return narrow_small(y);
}
}  // namespace

extern "C" float exp2f_fast(float x) EXP2F_NOTHROW {
    const uint32_t ix = __builtin_bit_cast(uint32_t, x);
    // 2^-25 < |x| <= 126, the normal results, by one unsigned comparison
    // (as in exp2f_exact); then the rest of the main path, -150 < x < -126
    // and 126 < x < 128; every other argument is the exact steps'.
    if (exp2f_normal_result(ix)) [[likely]]
        return fast_normal_result(x);
    if (exp2f_small_result(ix))
        return fast_small_results(x);
    if (exp2f_large_result(ix))
        return fast_normal_result(x);
    return exp2f_exact(x);
}

#if EXP2F_FAST_ENTRY == 2
// The fast evaluation is exp2f on this target: the hidden exp2f_local (the
// library's own calls) and the exported exp2f are second names of it.
extern "C" float exp2f_local(float x) EXP2F_NOTHROW __attribute__((alias("exp2f_fast")));
extern "C" EXP2F_API float exp2f(float x) EXP2F_NOTHROW __attribute__((alias("exp2f_fast")));
#endif

#endif

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// s_exp2f.cpp - exp2f(x) = 2^x in IEEE 754 binary32.
//
// Method
//   Write x = k + j/16 + z with k an integer, j an integer in [-8, 7] and
//   |z| <= 1/32.  Then 2^x = 2^k * 2^(j/16) * 2^z, where 2^(j/16) comes from
//   a 16-entry binary64 table, 2^z from a degree-4 polynomial, the product is
//   formed in binary64 and scaled by 2^k, and the result is rounded to
//   binary32 once, at the very end.
//
//   1. Classify on the pattern of x, using integer comparisons only, so that
//      special arguments cost no floating-point work (see "Special cases"
//      below).  One unsigned comparison sends 2^-25 < |x| <= 126, whose
//      results are normal, to steps 2 to 5; the arguments with
//      126 < |x| < 150 that belong to the main path (126 < x < 128, and
//      -150 < x < -126 with results below 2^-126) are sorted out after it.
//      (The integer evaluation keeps the whole main path on two tests.)
//   2. Reduce, in binary32.  t = x + exp2f_shift.  Every binary32 value in
//      [2^19, 2^20) is a multiple of 1/16, so the sum rounds 16x to the
//      nearest integer m (ties to even) and pattern(t) = pattern(shift) + m.
//      Write m = 16k + j, j in [-8, 7]; for every argument that gets here,
//      -150 <= k <= 128.  t - exp2f_shift is exactly m/16 (Sterbenz), and
//      z = x - m/16 is exact too: x and m/16 are multiples of the smaller
//      of ulp(x) and 1/16, and |z| <= 1/32 takes at most 24 bits at that
//      spacing.
//   3. Form s = T[j + 8] * 2^k, the table entry already scaled, with one
//      integer addition on binary64 patterns:
//        pattern(s) = exp2f_scaled_table[pattern(t) & 15] + (pattern(t) << 48)
//      (exp2f_core.hpp shows why: the low four bits of pattern(t) select
//      the entry, and the shifted pattern adds k to its exponent field; the
//      constant parts of both are folded into exp2f_scaled_table).  The
//      product is exact and a normal binary64 value, in [2^-151, 2^129).
//   4. Evaluate, in binary64, one rounding per operation, never fused:
//        u = s * z
//        a = s + u * (c1 + z * c2)       b = (z * z * u) * (c3 + z * c4)
//        y = a + b
//      in exactly the association of exp2f_evaluate (exp2f_core.hpp).
//      Since s carries 2^k, every value here is the one of the same steps
//      on the unscaled entry times 2^k, exactly: scaling by a power of two
//      commutes with rounding while every value stays a normal binary64
//      number, and every non-zero value lies between 2^-400 and 2^140.
//      The unscaled a + b lies in (2^(-17/32), 2^(15/32)).
//   5. Round y to binary32.  This is the only rounding into binary32 of the
//      result.  For x >= -126 the result is normal and a conversion rounds
//      it.  For x < -126 (-150 < x < -126: subnormal results, and the
//      smallest normal where y rounds up to it) the rounding is formed from
//      y + 2^-97 (narrow_small in scalar/binary64_steps.h): binary64 operations
//      on normal values alone, whose result no flush-to-zero or
//      denormals-are-zero setting can change, giving the round-to-nearest
//      bits of the conversion in every such environment.
//
// Fast evaluation (scalar/fast_steps.h, which holds its steps, its error
// bound and its rounding test; exp2f where the processor has FMA)
//   The same t, z and s, then the polynomial by fused multiply-adds, and a
//   rounding test that returns the rounding of that value only where it is
//   provably the rounding of step 4's y; elsewhere exp2f_exact carries out
//   steps 2 to 5.
//
// Constants and table: exp2f_shift, the coefficients exp2f_c1 to exp2f_c4,
// exp2f_table and exp2f_scaled_table, and the classification thresholds
// are defined, with their values, in include/exp2f_core.hpp, the one
// definition that exp2f_constexpr shares; the overflow and underflow
// factors are below.
//
// Special cases
//   NaN                 x + x (a quiet NaN; invalid for a signalling NaN)
//   +inf                x + x = +inf
//   -inf                +0, returned with no arithmetic
//   128 <= x < +inf     2^100 * 2^100 at run time: +inf, overflow, inexact
//   -inf < x <= -150    2^-100 * 2^-100 at run time (operands read from a
//                       volatile object): +0, underflow, inexact
//   -150 < x <= -128    main path; a subnormal, never 0
//   |x| <= 2^-25        x + 1, which is exactly 1 (inexact unless x = 0);
//                       -2^-25 + 1 is a tie that rounds to 1
//   No finite x < 128 overflows: 0x1.fffffep6 gives 0x1.ffff4ep127.
//
// Accuracy
//   Not correctly rounded.  The result is the same bit pattern on every
//   target: it is a function of the algorithm above alone, checked over all
//   2^32 arguments against an MPFR model of these steps.  Its error against
//   the exact 2^x, measured over all arguments, is in docs/accuracy.md.
//
// Exactness of the build
//   Every step is one IEEE operation rounded to nearest, ties to even, in the
//   width written.  The library target compiles this file with
//   -ffp-contract=off (no fused multiply-add) and without fast-math, and
//   never with -mfma (only scalar/fast_fma.cpp and scalar/fast_avx512.cpp
//   are); builds that would evaluate in a wider format (x87) are refused
//   below.
//
// Evaluations of the main path, one result
//   exp2f_exact below carries out steps 2-5 in binary32 and binary64
//   arithmetic, the operations of exp2f_main_path (exp2f_core.hpp, which
//   exp2f_constexpr evaluates) with step 5 for x < -126 made independent of
//   flush-to-zero.  Where the processor has FMA, exp2f may be the fast
//   evaluation above, which falls back on exp2f_exact; exp2f_dispatch.h
//   says which evaluation exp2f is on each target and processor.  On
//   targets without binary64 hardware each binary64 operation would be a
//   call of a general software floating-point routine (with a
//   single-precision FPU too); there the integer evaluation
//   (integer/fixed_point.h, with its binary64 steps emulated on integers in
//   integer/binary64_emulation.h) evaluates the polynomial in 32-bit fixed
//   point with a proven error bound, decides the rounding from it wherever
//   the bound allows (how often is in docs/performance.md), and otherwise
//   carries out the same binary64 operations exactly on unpacked integers:
//   the same bits in a fraction of the instructions.  The choice is made
//   once, in exp2f_config.h.  The special cases use floating-point
//   arithmetic in all of them, so that they raise the same exceptions.

#include "exp2f_config.h"

#include "common/core.h"
#include "exp2f.h"
#include "exp2f_dispatch.h"
#include "scalar/binary64_steps.h"

#include <float.h>
#include <stdint.h>

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error \
    "exp2f needs binary32/binary64 expressions evaluated in their own width (FLT_EVAL_METHOD == 0); on 32-bit x86 build with -msse2 -mfpmath=sse"
#endif
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "exp2f must not be built with -ffast-math or -ffinite-math-only: its results are defined operation by operation"
#endif
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

static_assert(sizeof(float) == 4 && sizeof(double) == 8);
// IEEE 754 binary32 and binary64 with subnormals, radix 2 (the compiler's
// own macros: the library needs no C++ standard library).
static_assert(FLT_RADIX == 2 && FLT_MANT_DIG == 24 && FLT_MAX_EXP == 128 && -FLT_MIN_EXP == 125);
static_assert(DBL_MANT_DIG == 53 && DBL_MAX_EXP == 1024 && -DBL_MIN_EXP == 1021);
static_assert(__FLT_HAS_DENORM__ && __DBL_HAS_DENORM__ && __FLT_HAS_INFINITY__ && __FLT_HAS_QUIET_NAN__);

namespace {

// 2^100 (0x71800000).  Squared at run time to produce +inf with the
// overflow and inexact exceptions.
constexpr float exp2f_overflow_factor = 0x1p100f;

// 2^-100 (0x0D800000).  Volatile, so that each read comes from memory and
// the square, +0 with underflow and inexact, is formed at run time.
volatile float exp2f_underflow_factor = 0x1p-100f;

// Hides a value from the optimiser so that an operation on it cannot be
// evaluated at compile time.  Costs nothing on the main path.
template <class T>
inline T opaque(T v) {
#if defined(__GNUC__) || defined(__clang__)
    __asm__("" : "+m"(v));
#endif
    return v;
}

}  // namespace

// The evaluation of the main path, by EXP2F_INTEGER_EVAL (exp2f_config.h):
// the exact steps below, or the integer evaluation where binary64
// arithmetic is not in hardware.
#if EXP2F_INTEGER_EVAL
#include "integer/fixed_point.h"
#endif

namespace {
// +inf with the overflow and inexact exceptions, formed at run time.
inline float overflow() { return opaque(exp2f_overflow_factor) * opaque(exp2f_overflow_factor); }

#if EXP2F_INTEGER_EVAL
// The exact steps' result as a float, out of line, so that the main path
// reaches it by a tail call also where floats are returned in FP registers.
[[gnu::noinline, gnu::cold]] float exact_result(uint32_t ix) {
    return __builtin_bit_cast(float, exp2f_integer::exact_main_path(ix));
}
#endif

#if EXP2F_INTEGER_EVAL
inline float main_path(uint32_t ix) {
    uint32_t r;
    if (exp2f_integer::fixed_point(ix, r)) [[likely]]
        return __builtin_bit_cast(float, r);
    return exact_result(ix);
}
#endif

// Every argument but those of the main path (1 in 8 patterns, and rare in
// use).  Out of line and reached by a tail call, so that the main path
// needs no stack frame: the run-time products and the calls of software
// floating-point routines here would otherwise give exp2f one.
[[gnu::noinline, gnu::cold]] float special(float x, uint32_t ix) {
    const uint32_t ax = ix & 0x7FFFFFFF;
    if (ax <= exp2f_tiny) return x + 1.0f;
    if (ax >= exp2f_inf_or_nan) {
        if ((ix & 0x007FFFFF) != 0 || (ix >> 31) == 0) return x + x;  // NaN, or +inf
        return 0.0f;                                                  // -inf
    }
    // Finite, x >= 128 or x <= -150.
    if (x >= 128.0f) return overflow();
    return exp2f_underflow_factor * exp2f_underflow_factor;  // x <= -150
}
}  // namespace

// The exact steps for every argument.  Where they are exp2f (no fast
// evaluation on this target), the hidden exp2f_local and the exported exp2f
// are this code too (below).
#if !EXP2F_INTEGER_EVAL
namespace {
// -150 < x < -126: results below 2^-126, rounded by narrow_small.  A
// function of its own, reached by one jump, with no branch inside.
[[gnu::noinline]] float small_results(float x) { return narrow_small(exact_unrounded(x)); }

// The arguments with |x| > 126 or |x| <= 2^-25: the rest of the main path,
// then the special ones.
inline float beyond_126(float x, uint32_t ix) {
    if (exp2f_small_result(ix)) return small_results(x);                        // -150 < x < -126
    if (exp2f_large_result(ix)) return static_cast<float>(exact_unrounded(x));  // 126 < x < 128
    return special(x, ix);
}
}  // namespace
#endif

extern "C" float exp2f_exact(float x) EXP2F_NOTHROW {
    const uint32_t ix = __builtin_bit_cast(uint32_t, x);
#if EXP2F_INTEGER_EVAL
    // Every argument of the main path, the subnormal range (-150, -128]
    // included, takes the same two predictable branches.
    if (exp2f_on_main_path(ix)) [[likely]]
        return main_path(ix);
    return special(x, ix);
#else
    // The normal results first, rounded by a conversion; the rest of the
    // main path, results below 2^-126 included, is classified after it.
    if (exp2f_normal_result(ix)) [[likely]]
        return static_cast<float>(exact_unrounded(x));
    return beyond_126(x, ix);
#endif
}

#if EXP2F_FAST_ENTRY == 0
// The exact steps are exp2f in this build.  On ELF targets the hidden
// exp2f_local (the library's own calls) and the exported exp2f are second
// names of this code, so that the library's own calls bind to it at link
// time while other objects may still interpose exp2f; elsewhere they are
// functions of their own, here, where the exact steps can be inlined into
// them.
#if defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
EXP2F_SECOND_NAMES_OF(exp2f_exact);
#else
extern "C" float exp2f_local(float x) EXP2F_NOTHROW { return exp2f_exact(x); }
extern "C" EXP2F_API float exp2f(float x) EXP2F_NOTHROW { return exp2f_exact(x); }
#endif
#endif

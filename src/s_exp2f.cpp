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
//      y + 2^-97 (narrow_small in s_exp2f_variants.h): binary64 operations
//      on normal values alone, whose result no flush-to-zero or
//      denormals-are-zero setting can change, giving the round-to-nearest
//      bits of the conversion in every such environment.
//
// Fast evaluation (exp2f_fast_steps.h, built in s_exp2f_fma.cpp and, with
// the same t, z and s formed by AVX-512 instructions, in s_exp2f_avx512.cpp;
// exp2f where the processor has FMA)
//   The same t, z and s (called B there), and with Q = c1 + c2 z + (c3 +
//   c4 z) z^2 evaluated as fma(fma(c4, z, c3), z*z, fma(c2, z, c1)):
//        y' = fma(B * z, Q, B)
//   Its exact value is the same as that of step 4, s (1 + c1 z + c2 z^2 +
//   c3 z^3 + c4 z^4), so the two differ by rounding errors alone.  Bound,
//   in units of u = 2^(k-53) (the values below unscaled, k = 0; the
//   scaling is exact in both, as in step 4), with s < 1.355, |z| <= 1/32,
//   and a rounding error of at most u |v| for a result v, or half an ulp:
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
//   The rounding test: for x >= -126, the 29 bits of pattern(y') below the
//   binary32 rounding position more than exp2f_fast_window = 16 units from
//   half their range, that is y' more than 16 ulp(y') from the midpoint
//   between two binary32 neighbours (binade boundaries of y' fall on
//   binary32 values, far from any midpoint); for x < -126, the residual
//   of the rounding to a multiple of 2^-149 more than 2^-173 (at least 16
//   ulp(y'), as y' < 2^-125) from half of 2^-149.  Where it passes, y lies on the same
//   side of every midpoint as y', and the rounding of y' is the result of
//   step 5; elsewhere exp2f_exact carries out steps 2 to 5.  The number of
//   arguments that fall back is in docs/accuracy.md (counted by evaluating
//   y' with its test beside step 4 for every argument of the main path);
//   the IEEE exceptions are those of steps 2 to 5, which the exhaustive
//   test checks for every argument of the main path.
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
//   never with -mfma (only s_exp2f_fma.cpp and s_exp2f_avx512.cpp are); builds that would evaluate
//   in a wider format (x87) are refused below.
//
// Evaluations of the main path, one result
//   exp2f_exact below carries out steps 2-5 in binary32 and binary64
//   arithmetic, the operations of exp2f_main_path (exp2f_core.hpp, which
//   exp2f_constexpr evaluates) with step 5 for x < -126 made independent of
//   flush-to-zero.  Where the processor has FMA (x86-64 with glibc, chosen once per
//   process, its AVX-512 build on AMD processors with AVX-512F and DQ;
//   AArch64 always) exp2f is the fast evaluation above, which falls back on
//   exp2f_exact (s_exp2f_variants.h).  On targets without
//   binary64 hardware each binary64 operation would be a call of a general
//   software floating-point routine (with a single-precision FPU too);
//   there the integer evaluation (exp2f_fixed_point.h, with its exact
//   steps in exp2f_exact_steps.h) evaluates the
//   polynomial in 32-bit fixed point with a proven error bound, decides the
//   rounding from it wherever the bound allows (for all but 0.1% of the
//   main path's arguments), and otherwise carries out the same binary64
//   operations exactly on unpacked integers: the same bits in a fraction of
//   the instructions (docs/performance.md).  The choice is made once, below
//   the thresholds.  The special cases use floating-point arithmetic in
//   all of them, so that they raise the same exceptions.

#include "exp2f.h"
#include "exp2f_dispatch.h"
#include "common/core.h"
#include "scalar/binary64_steps.h"
#include "exp2f_cpu.h"

#include <float.h>
#include <stdint.h>

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "exp2f needs binary32/binary64 expressions evaluated in their own width (FLT_EVAL_METHOD == 0); on 32-bit x86 build with -msse2 -mfpmath=sse"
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

// The evaluation of the main path, chosen here once for the target, by
// whether binary64 arithmetic is in hardware: exp2f_main_path is mostly
// binary64 operations (seven multiplications, four additions and the two
// conversions), and where the hardware has none each is a call of a general
// software routine, whether or not binary32 is in hardware.  There the
// integer evaluation (exp2f_fixed_point.h) gives the same bits in a fraction of
// the instructions.  On ARM, bit 3 of __ARM_FP says double precision (an
// FPU with single precision only, such as the Cortex-M4F's FPv4-SP or the
// Cortex-M33's FPv5-SP, sets bit 2 alone; -mfloat-abi=soft defines
// __SOFTFP__ and no __ARM_FP); on RISC-V, __riscv_flen is 64 with the D
// extension, 32 with F alone, undefined with neither.  A build may choose
// either with -DEXP2F_INTEGER_EVAL=0 or 1 (CMake: EXP2F_FORCE_INTEGER=ON);
// the tests check both on every host.
#ifndef EXP2F_INTEGER_EVAL
#if defined(__arm__) && (defined(__SOFTFP__) || !defined(__ARM_FP) || !(__ARM_FP & 8))
#define EXP2F_INTEGER_EVAL 1
#elif defined(__riscv) && (!defined(__riscv_flen) || __riscv_flen < 64)
#define EXP2F_INTEGER_EVAL 1
#else
#define EXP2F_INTEGER_EVAL 0
#endif
#endif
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
    if (ax <= exp2f_tiny)
        return x + 1.0f;
    if (ax >= exp2f_inf_or_nan) {
        if ((ix & 0x007FFFFF) != 0 || (ix >> 31) == 0)
            return x + x;  // NaN, or +inf
        return 0.0f;       // -inf
    }
    // Finite, x >= 128 or x <= -150.
    if (x >= 128.0f)
        return overflow();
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
    if (exp2f_small_result(ix))
        return small_results(x);  // -150 < x < -126
    if (exp2f_large_result(ix))
        return static_cast<float>(exact_unrounded(x));  // 126 < x < 128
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

#if EXP2F_FAST_ENTRY == 1
// exp2f_local (exp2f_array.h, the library's own calls) and the exported
// exp2f are GNU indirect functions with one resolver: the dynamic linker,
// or the start-up code of a static or static-pie program, calls it once,
// while it applies the program's relocations, and binds both names to the
// variant it returns, so a call costs what a direct one does.  That is
// before any constructor has run, so the resolver initialises the CPU
// model itself, and it must need nothing that is set up later: neither
// sanitizer instrumentation nor the stack protector's canary (thread-local
// storage), both of which the attributes keep out.  __builtin_cpu_supports
// reports FMA only where the operating system also saves the AVX state, and
// AVX-512F and DQ only where it saves the opmask and ZMM state too.
#if defined(__has_attribute) && __has_attribute(no_stack_protector)
#define EXP2F_RESOLVER_ATTRIBUTES __attribute__((no_stack_protector, no_sanitize("address", "thread", "undefined")))
#else
#define EXP2F_RESOLVER_ATTRIBUTES __attribute__((no_sanitize("address", "thread", "undefined")))
#endif
extern "C" {
using exp2f_variant_fn = float (*)(float);
// (A hidden function of external linkage: Clang resolves the ifunc
// attribute's name only to such a definition.)
EXP2F_RESOLVER_ATTRIBUTES EXP2F_LOCAL exp2f_variant_fn exp2f_resolve(void) {
    __builtin_cpu_init();
    // The AVX-512 build only where it was measured faster (AMD's cores):
    // on some Intel cores writing 512-bit registers lowers the clock.
    if (__builtin_cpu_is("amd") && exp2f_cpu_runs_fast_avx512())
        return exp2f_fast_avx512;
    return exp2f_cpu_runs_fast() ? exp2f_fast : exp2f_exact;
}
float exp2f_local(float x) EXP2F_NOTHROW __attribute__((ifunc("exp2f_resolve")));
EXP2F_API float exp2f(float x) EXP2F_NOTHROW __attribute__((ifunc("exp2f_resolve")));
}
#elif EXP2F_FAST_ENTRY == 0
// The exported name.  On ELF targets it is a second symbol for the same
// code, so that the library's own calls of exp2f_local bind to this
// definition at link time while other objects may still interpose exp2f.
// Elsewhere it is a function of its own that calls the hidden one.
#if defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
EXP2F_SECOND_NAMES_OF(exp2f_exact);
#else
extern "C" float exp2f_local(float x) EXP2F_NOTHROW { return exp2f_exact(x); }
extern "C" EXP2F_API float exp2f(float x) EXP2F_NOTHROW { return exp2f_exact(x); }
#endif
#endif

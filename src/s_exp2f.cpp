// s_exp2f.cpp - exp2f(x) = 2^x in IEEE 754 binary32.
//
// Method
//   Write x = k + j/16 + z with k an integer, j an integer in [-8, 7] and
//   |z| <= 1/32.  Then 2^x = 2^k * 2^(j/16) * 2^z, where 2^(j/16) comes from
//   a 16-entry binary64 table, 2^z from a degree-4 polynomial, the product is
//   formed in binary64 and scaled by 2^k, and the result is rounded to
//   binary32 once, at the very end.
//
//   1. Classify on the pattern of x with the sign cleared (ax), using integer
//      comparisons only, so that special arguments cost no floating-point
//      work (see "Special cases" below).
//   2. Reduce, in binary32.  t = x + 0x1.8p19.  Every binary32 value in
//      [2^19, 2^20) is a multiple of 1/16, so the sum rounds 16x to the
//      nearest integer m (ties to even) and t = 0x1.8p19 + m/16, whose
//      pattern is 0x49400000 + m.  With h = pattern(t) + 8, the table index
//      is h & 15 = j + 8 and ((h >> 4) << 20) + 0x3FF00000 (wrapping 32-bit
//      arithmetic) is the high word of 2^k, k = floor((m + 8)/16): the bits
//      above the low 12 of h >> 4 fall out of the word in the shift.  For
//      every argument that gets here, -150 <= k <= 128.
//      t - 0x1.8p19 is exactly m/16 (Sterbenz), and z = x - m/16 is exact
//      too: x and m/16 are multiples of the smaller of ulp(x) and 1/16, and
//      |z| <= 1/32 takes at most 24 bits at that spacing.
//   3. Evaluate, in binary64, one rounding per operation, never fused:
//        s = T[j + 8]                    u = s * z
//        a = s + u * (c1 + z * c2)       b = (z * z * u) * (c3 + z * c4)
//        y = (a + b) * 2^k
//      (the association is exactly the one written in the code).  The last
//      product is exact: a + b lies in (2^(-17/32), 2^(15/32)) and 2^k in
//      [2^-150, 2^128], so y is a normal binary64 value.
//   4. Round y to binary32.  This is the only rounding into binary32 of the
//      result; for -150 < x < -126 it is where subnormal results are formed.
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
//   2^32 arguments against an MPFR model of these steps.  Against the exact
//   2^x, over all arguments: the largest error is 0.500998644 ulp (at
//   x = -0x1.ed5662p-6), and 102250 results are not correctly rounded.
//
// Exactness of the build
//   Every step is one IEEE operation rounded to nearest, ties to even, in the
//   width written.  The library target compiles this file with
//   -ffp-contract=off (no fused multiply-add) and without fast-math; builds
//   that would evaluate in a wider format (x87) are refused below.
//
// Two evaluations of the main path, one result
//   main_path_ieee below carries out steps 2-4 in binary32 and binary64
//   arithmetic.  On targets without an FPU each of its operations would be a
//   call of a general software floating-point routine; there the integer
//   evaluation in exp2f_integer.h evaluates the polynomial in 32-bit fixed
//   point with a proven error bound, decides the rounding from it wherever
//   the bound allows (for all but 0.1% of the main path's arguments), and
//   otherwise carries out the same binary64 operations exactly on unpacked
//   integers: the same bits in about a tenth of the instructions (per call
//   on main-path arguments, against the floating-point evaluation: armel 81
//   against 865, Cortex-M3 83 against 915, Cortex-M0 230 against 3248).  The
//   choice is made once, below the table.  The special cases use
//   floating-point arithmetic in both, so that they raise the same
//   exceptions.

#include "exp2f.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>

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
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);

namespace {

// 1.5 * 2^19 = 786432 (0x49400000).  Adding it rounds to a multiple of 1/16
// and puts m = round(16x) in the low bits of the sum's pattern.
constexpr float exp2f_shift = 0x1.8p19f;

// 2^100 (0x71800000).  Squared at run time to produce +inf with the
// overflow and inexact exceptions.
constexpr float exp2f_overflow_factor = 0x1p100f;

// 2^-100 (0x0D800000).  Volatile, so that each read comes from memory and
// the square, +0 with underflow and inexact, is formed at run time.
volatile float exp2f_underflow_factor = 0x1p-100f;

// Polynomial 2^z ~ 1 + c1 z + c2 z^2 + c3 z^3 + c4 z^4 on |z| <= 1/32.
// binary32 values, near (ln 2)^n / n!, used exactly widened to binary64.
constexpr float exp2f_c1 = 0x1.62e43p-1f;   // 0x3F317218 = 0.693147182464599609375
constexpr float exp2f_c2 = 0x1.ebfbep-3f;   // 0x3E75FDF0 = 0.2402265071868896484375
constexpr float exp2f_c3 = 0x1.c6b348p-5f;  // 0x3D6359A4 = 0.05550540983676910400390625
constexpr float exp2f_c4 = 0x1.3b2c9cp-7f;  // 0x3C1D964E = 0.00961835496127605438232421875

// exp2f_table[i] = 2^((i - 8)/16) rounded to the nearest binary64 value.
constexpr double exp2f_table[16] = {
    0x1.6a09e667f3bcdp-1,  //  0: 2^(-8/16)  0x3FE6A09E667F3BCD
    0x1.7a11473eb0187p-1,  //  1: 2^(-7/16)  0x3FE7A11473EB0187
    0x1.8ace5422aa0dbp-1,  //  2: 2^(-6/16)  0x3FE8ACE5422AA0DB
    0x1.9c49182a3f090p-1,  //  3: 2^(-5/16)  0x3FE9C49182A3F090
    0x1.ae89f995ad3adp-1,  //  4: 2^(-4/16)  0x3FEAE89F995AD3AD
    0x1.c199bdd85529cp-1,  //  5: 2^(-3/16)  0x3FEC199BDD85529C
    0x1.d5818dcfba487p-1,  //  6: 2^(-2/16)  0x3FED5818DCFBA487
    0x1.ea4afa2a490dap-1,  //  7: 2^(-1/16)  0x3FEEA4AFA2A490DA
    0x1.0000000000000p+0,  //  8: 2^0        0x3FF0000000000000
    0x1.0b5586cf9890fp+0,  //  9: 2^(1/16)   0x3FF0B5586CF9890F
    0x1.172b83c7d517bp+0,  // 10: 2^(2/16)   0x3FF172B83C7D517B
    0x1.2387a6e756238p+0,  // 11: 2^(3/16)   0x3FF2387A6E756238
    0x1.306fe0a31b715p+0,  // 12: 2^(4/16)   0x3FF306FE0A31B715
    0x1.3dea64c123422p+0,  // 13: 2^(5/16)   0x3FF3DEA64C123422
    0x1.4bfdad5362a27p+0,  // 14: 2^(6/16)   0x3FF4BFDAD5362A27
    0x1.5ab07dd485429p+0,  // 15: 2^(7/16)   0x3FF5AB07DD485429
};

// Classification thresholds on the pattern without its sign.
constexpr std::uint32_t big_or_special = 0x43000000;  // |x| >= 128, inf or NaN
constexpr std::uint32_t inf_or_nan = 0x7F800000;
constexpr std::uint32_t tiny = 0x33000000;            // |x| <= 2^-25

// Hides a value from the optimiser so that an operation on it cannot be
// evaluated at compile time.  Costs nothing on the main path.
template <class T>
inline T opaque(T v) {
#if defined(__GNUC__) || defined(__clang__)
    __asm__("" : "+m"(v));
#endif
    return v;
}

// The main path in binary32 and binary64 arithmetic.
[[maybe_unused]] inline float main_path_ieee(float x) {  // unused in integer builds
    // Step 2: reduction.
    const float t = x + exp2f_shift;
    const std::uint32_t h = std::bit_cast<std::uint32_t>(t) + 8;
    const std::uint32_t index = h & 15;
    const std::uint32_t scale_hi = ((h >> 4) << 20) + 0x3FF00000;
    const double scale = std::bit_cast<double>(static_cast<std::uint64_t>(scale_hi) << 32);
    const float m16 = t - exp2f_shift;  // m/16, exact
    const float zf = x - m16;           // exact, |z| <= 1/32
    const double z = zf;                // exact widening

    // Step 3: evaluation, one rounding per statement.
    const double s = exp2f_table[index];
    const double u = s * z;
    double p = z * static_cast<double>(exp2f_c2);
    p = p + static_cast<double>(exp2f_c1);
    p = p * u;
    const double a = p + s;
    double w = z * z;
    w = w * u;
    double q = z * static_cast<double>(exp2f_c4);
    q = q + static_cast<double>(exp2f_c3);
    const double b = w * q;
    const double r = a + b;
    const double y = r * scale;  // exact

    // Step 4: the one rounding to binary32.
    return static_cast<float>(y);
}

}  // namespace

// The evaluation of the main path, chosen here once for the target.
// Without floating-point hardware (-mfloat-abi=soft or no FPU on ARM, no F
// extension on RISC-V) every operation of main_path_ieee is a call of a
// general software routine; the integer evaluation in exp2f_integer.h gives
// the same bits in a fraction of the instructions.  A build may choose
// either with -DEXP2F_INTEGER_EVAL=0 or 1 (CMake: EXP2F_FORCE_INTEGER=ON);
// the tests check both on every host.
#ifndef EXP2F_INTEGER_EVAL
#if defined(__SOFTFP__) || (defined(__arm__) && !defined(__ARM_FP)) || (defined(__riscv) && !defined(__riscv_flen))
#define EXP2F_INTEGER_EVAL 1
#else
#define EXP2F_INTEGER_EVAL 0
#endif
#endif
#if EXP2F_INTEGER_EVAL
#include "exp2f_integer.h"
#endif

extern "C" EXP2F_API float exp2f(float x) EXP2F_NOTHROW {
    const std::uint32_t ix = std::bit_cast<std::uint32_t>(x);
    const std::uint32_t ax = ix & 0x7FFFFFFF;

    if (ax >= big_or_special) {
        if (ax >= inf_or_nan) {
            if ((ix & 0x007FFFFF) != 0 || (ix >> 31) == 0)
                return x + x;  // NaN, or +inf
            return 0.0f;       // -inf
        }
        if (x >= 128.0f)
            return opaque(exp2f_overflow_factor) * opaque(exp2f_overflow_factor);
        if (x <= -150.0f)
            return exp2f_underflow_factor * exp2f_underflow_factor;
        // -150 < x <= -128: the main path forms a subnormal result.
    } else if (ax <= tiny) {
        return x + 1.0f;
    }

#if EXP2F_INTEGER_EVAL
    return std::bit_cast<float>(exp2f_integer::main_path(ix));
#else
    return main_path_ieee(x);
#endif
}

// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exp2f_core.hpp - the steps of exp2f's main path, with its constants and
// table: the one definition used by the library's scalar and batch routines
// and by exp2f_constexpr (exp2f.hpp).  C++17; the compiler's own headers
// only (<stddef.h>, <stdint.h>) and __builtin_bit_cast, so that it builds
// freestanding, without a C++ standard library.  Every function here is
// constexpr: constant evaluation carries out binary32 and binary64
// arithmetic rounded to nearest, ties to even, one rounding per operation,
// which is exactly what the run-time routine does.
//
// Linkage: internal, always, so that a copy compiled under one file's
// options never stands in for another file's at link time.  Included by the
// library (through src/common/core.h, which defines
// EXP2F_CORE_INTERNAL), everything is in an unnamed namespace at global
// scope: each of the library's files, whatever instruction set it is
// compiled for (-msse2, -mavx2), has its own copy.  Included by a consumer
// (exp2f.hpp), everything is in an unnamed namespace inside namespace
// exp2f_detail, so a consumer's file compiled with -ffast-math or at -O0
// keeps its copy (which exp2f.hpp evaluates only at compile time) to
// itself.  The two sets are distinct entities, so one translation unit may
// even hold both.  Not an interface of its own: use exp2f.hpp.
//
// The method is described, its steps numbered, at the top of
// src/s_exp2f.cpp: x = k + j/16 + z,
// 2^x = 2^k * 2^(j/16) * 2^z, a 16-entry binary64 table of 2^(j/16), a
// degree-4 polynomial for 2^z, evaluated in binary64 and rounded to binary32
// once.
#if defined(EXP2F_CORE_INTERNAL) ? !defined(EXP2F_CORE_HPP_INTERNAL) : !defined(EXP2F_CORE_HPP_PUBLIC)
#if defined(EXP2F_CORE_INTERNAL)
#define EXP2F_CORE_HPP_INTERNAL
#else
#define EXP2F_CORE_HPP_PUBLIC
#endif

#include <stddef.h>
#include <stdint.h>

// Nothing here may be fused into a multiply-add.  The library compiles
// itself with -ffp-contract=off.  exp2f_constexpr evaluates these steps at
// compile time only (at run time it calls exp2f), and constant evaluation
// never fuses; code outside the library that runs them at run time (the
// tests' reference for the exceptions of the main path) gets them with
// contraction turned off by the functions themselves: under Clang with a
// pragma at the top of each body (which Clang's -ffp-contract=fast
// overrides), under GCC, which contracts across statements by default
// wherever the target has FMA, with the optimize attribute (so GCC does not
// inline exp2f_main_path into a caller compiled with other options; the
// library's own copy, in internal mode, carries no attribute).
#if !defined(EXP2F_CORE_NO_CONTRACT) && defined(__clang__)
#define EXP2F_CORE_NO_CONTRACT _Pragma("clang fp contract(off)")
#elif !defined(EXP2F_CORE_NO_CONTRACT)
#define EXP2F_CORE_NO_CONTRACT
#endif
#undef EXP2F_CORE_FUNCTION
#if !defined(EXP2F_CORE_INTERNAL) && defined(__GNUC__) && !defined(__clang__) && defined(__has_attribute)
#if __has_attribute(optimize)
#define EXP2F_CORE_FUNCTION __attribute__((optimize("fp-contract=off"))) constexpr
#endif
#endif
#if !defined(EXP2F_CORE_FUNCTION)
#define EXP2F_CORE_FUNCTION constexpr
#endif

static_assert(sizeof(float) == 4 && sizeof(double) == 8 && __FLT_MANT_DIG__ == 24 && __DBL_MANT_DIG__ == 53,
              "exp2f needs IEEE 754 binary32 float and binary64 double");

#if defined(EXP2F_CORE_INTERNAL)
namespace {
#else
namespace exp2f_detail {
namespace {
#endif

// 1.5 * 2^19 = 786432 (0x49400000).  Adding it rounds to a multiple of 1/16
// and puts m = round(16x) in the low bits of the sum's pattern.
inline constexpr float exp2f_shift = 0x1.8p19f;

// Polynomial 2^z ~ 1 + c1 z + c2 z^2 + c3 z^3 + c4 z^4 on |z| <= 1/32.
// binary32 values, near (ln 2)^n / n!, used exactly widened to binary64.
inline constexpr float exp2f_c1 = 0x1.62e43p-1f;   // 0x3F317218 = 0.693147182464599609375
inline constexpr float exp2f_c2 = 0x1.ebfbep-3f;   // 0x3E75FDF0 = 0.2402265071868896484375
inline constexpr float exp2f_c3 = 0x1.c6b348p-5f;  // 0x3D6359A4 = 0.05550540983676910400390625
inline constexpr float exp2f_c4 = 0x1.3b2c9cp-7f;  // 0x3C1D964E = 0.00961835496127605438232421875

// exp2f_table[i] = 2^((i - 8)/16) rounded to the nearest binary64 value.
inline constexpr double exp2f_table[16] = {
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

// Classification thresholds on the pattern of x without its sign.
inline constexpr uint32_t exp2f_tiny = 0x33000000;            // |x| <= 2^-25: the result is 1
inline constexpr uint32_t exp2f_big_or_special = 0x43000000;  // |x| >= 128, inf or NaN
inline constexpr uint32_t exp2f_main_limit = 0x43160000;      // |x| < 150
inline constexpr uint32_t exp2f_inf_or_nan = 0x7F800000;
inline constexpr uint32_t exp2f_normal_limit = 0x42FC0000;  // |x| <= 126: normal results
// Patterns of x, with the sign: above exp2f_small_results (x < -126) and
// below exp2f_small_results_end (x > -150), the results below 2^-126
// (subnormal ones, and the smallest normal where y rounds up to it).
inline constexpr uint32_t exp2f_small_results = 0x80000000 | exp2f_normal_limit;
inline constexpr uint32_t exp2f_small_results_end = 0x80000000 | exp2f_main_limit;

// The main path, on the pattern ix of x: 2^-25 < |x| < 128, and
// -150 < x <= -128, whose results are subnormal.  Every other argument is a
// special case, whose result needs no evaluation.  Two tests: the unsigned
// one takes 2^-25 < |x| < 150 (ax - (exp2f_tiny + 1) wraps to a large
// value for ax <= exp2f_tiny), and the signed one x < 128 of them.
constexpr bool exp2f_on_main_path(uint32_t ix) {
    const uint32_t ax = ix & 0x7FFFFFFF;
    return ax - (exp2f_tiny + 1) < exp2f_main_limit - (exp2f_tiny + 1) &&
           static_cast<int32_t>(ix) < static_cast<int32_t>(exp2f_big_or_special);
}

// The main path split by the result's range, as the binary64 evaluations
// classify it: 2^-25 < |x| <= 126, the normal results, by one unsigned
// comparison; -150 < x < -126, the results below 2^-126; and
// 126 < x < 128, the rest.  The three are disjoint and together are
// exp2f_on_main_path.
constexpr bool exp2f_normal_result(uint32_t ix) {
    const uint32_t ax = ix & 0x7FFFFFFF;
    return ax - (exp2f_tiny + 1) <= exp2f_normal_limit - (exp2f_tiny + 1);
}
constexpr bool exp2f_small_result(uint32_t ix) {
    return ix - (exp2f_small_results + 1) < exp2f_small_results_end - (exp2f_small_results + 1);
}
constexpr bool exp2f_large_result(uint32_t ix) {
    return ix - (exp2f_normal_limit + 1) < exp2f_big_or_special - (exp2f_normal_limit + 1);
}

// The table entry for t = x + exp2f_shift, scaled by 2^k, as one integer
// addition: its pattern is
//
//     exp2f_scaled_table[pattern(t) & 15] + (pattern(t) << 48)
//
// in wrapping 64-bit arithmetic (pattern(t) zero-extended).  Why: the
// pattern of t is 0x49400000 + m, so its low four bits n are m mod 16 and
// the entry of step 3 is exp2f_table[(n + 8) & 15].  With c = pattern(t) + 8,
// c >> 4 = 0x494000 + k and 0x494000 is a multiple of 2^12, so
// (c >> 4) << 52 = (k mod 2^12) << 52, and adding that to a binary64 pattern
// adds k to its exponent field: for -150 <= k <= 128 the result is exactly
// the entry times 2^k, a normal binary64 value (between 2^-151 and 2^129).
// Since c = 16 (c >> 4) + (c & 15), (c >> 4) << 52 = (c << 48) - ((c & 15) << 48)
// = (pattern(t) << 48) + (8 << 48) - (((n + 8) & 15) << 48), and the last
// two terms depend on n alone, so they are folded into the table here.
struct exp2f_words16 {
    uint64_t w[16];
    constexpr uint64_t operator[](size_t i) const { return w[i]; }
    constexpr const uint64_t* data() const { return w; }
};
constexpr exp2f_words16 exp2f_make_scaled_table() {
    exp2f_words16 bits{};
    for (unsigned n = 0; n < 16; ++n) {
        const unsigned i = (n + 8) & 15;
        bits.w[n] = __builtin_bit_cast(uint64_t, exp2f_table[i]) - (uint64_t{i} << 48) + (uint64_t{8} << 48);
    }
    return bits;
}
inline constexpr exp2f_words16 exp2f_scaled_table = exp2f_make_scaled_table();

// Step 4 of the method, s + u (c1 + z c2) + (z z u) (c3 + z c4) with
// u = s z, one rounding per operation in exactly this association, each
// operation a statement of its own (nothing is fused: the library compiles
// with -ffp-contract=off).  V is double in the scalar routine, and a vector
// of doubles (GCC and Clang vector types, whose operators act lane by lane
// and take a double as a vector of copies) in the batch routines, so that
// every lane carries out the scalar routine's operations.
template <class V>
EXP2F_CORE_FUNCTION V exp2f_evaluate(V s, V z) {
    EXP2F_CORE_NO_CONTRACT
    const V u = s * z;
    V p = z * static_cast<double>(exp2f_c2);
    p = p + static_cast<double>(exp2f_c1);
    p = p * u;
    const V a = p + s;
    V w = z * z;
    w = w * u;
    V q = z * static_cast<double>(exp2f_c4);
    q = q + static_cast<double>(exp2f_c3);
    const V b = w * q;
    return a + b;
}

// Steps 2 to 5 of the method: exp2f(x) for every x of the main path,
// 2^-25 < |x| < 128 and -150 < x <= -128 (for other x the result is
// meaningless, but every step is still defined and the table index in
// range).
//
// The scale 2^k is applied to the table entry at the start instead of to
// a + b at the end: s = exp2f_table[j + 8] * 2^k, formed exactly by adding k
// to the exponent field of the entry's pattern (see exp2f_scaled_table).
// Every later quantity is then the one of the unscaled evaluation times
// 2^k, exactly, because multiplying by a power of two commutes with rounding
// while no value leaves the normal binary64 range: s is in [2^-151, 2^129);
// a non-zero z is a multiple of ulp(x) >= 2^-48 (|x| > 2^-25 here); so
// every non-zero product and sum lies between 2^-400 and 2^140.  The final
// product by 2^k of the method, which is exact, is gone and y is the same
// value.
EXP2F_CORE_FUNCTION float exp2f_main_path(float x) {
    EXP2F_CORE_NO_CONTRACT
    // Steps 2 and 3: reduction, in binary32, and the scaled table entry.
    const float t = x + exp2f_shift;
    const uint32_t tbits = __builtin_bit_cast(uint32_t, t);  // 0x49400000 + m
    // s = exp2f_table[j + 8] * 2^k, exactly (see exp2f_scaled_table).
    const double s = __builtin_bit_cast(double, exp2f_scaled_table[tbits & 15] + (static_cast<uint64_t>(tbits) << 48));
    const float m16 = t - exp2f_shift;         // m/16, exact (Sterbenz)
    const float zf = x - m16;                  // exact, |z| <= 1/32
    const double z = static_cast<double>(zf);  // exact widening

    // Step 4: evaluation, one rounding per operation, every value scaled by
    // 2^k through s: y = (a + b) * 2^k of the unscaled evaluation.
    const double y = exp2f_evaluate(s, z);

    // Step 5: the one rounding to binary32.
    return static_cast<float>(y);
}

}  // namespace
#if !defined(EXP2F_CORE_INTERNAL)
}  // namespace exp2f_detail
#endif

#endif

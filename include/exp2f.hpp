// exp2f.hpp - the C++20 interface of exp2f: this library's results at
// compile time, and a checked form of the batch routine.
//
//   constexpr float exp2f_constexpr(float x) noexcept;
//       2^x with exactly the bits of exp2f(x), for every argument, usable in
//       constant expressions.
//   void exp2f_array(std::span<float> y, std::span<const float> x) noexcept;
//       y[i] = exp2f(x[i]); the sizes must be equal.
//
// Why a constexpr form: GCC and Clang fold exp2f(constant) with their own
// correctly rounded value, which is not this library's for about one
// argument in 32,000, so the library's users build with -fno-builtin-exp2f
// and a call with a constant argument happens at run time.  exp2f_constexpr
// is the library's own algorithm (exp2f_core.hpp, the same function the
// library's main path runs) evaluated by the compiler: constant evaluation
// carries out every binary32 and binary64 operation with IEEE rounding to
// nearest, so the result is the run-time routine's bits, on every compiler.
// Use it for constants and tables of constants:
//
//   constexpr float gain = exp2f_constexpr(-3.5f);   // == exp2f(-3.5f), bit for bit
//
// Special arguments are handled on their patterns, without arithmetic that
// a constant expression may not perform (Clang refuses any operation whose
// result is a NaN): a NaN gives a quiet NaN, the argument with its quiet bit
// set, which is what exp2f's x + x gives on x86-64 (a NaN's sign and payload
// are the one part of a result that is not fixed across platforms); +inf
// and x >= 128 give +inf, -inf and x <= -150 give +0.  No IEEE exception is
// part of its result.
//
// At run time it is ordinary code compiled in the caller's program; its bits
// are exp2f's under the conditions the library sets for itself: binary32 and
// binary64 evaluated in their own width (FLT_EVAL_METHOD 0, not x87), no
// -ffast-math, and no fused multiply-add (the steps turn contraction off for
// themselves under GCC and Clang, except against Clang's
// -ffp-contract=fast).  For run-time values call exp2f, which fixes those
// conditions for itself and raises its exceptions as documented.
//
// Only the compiler's own headers are needed for exp2f_constexpr; the span
// form needs <span> (a hosted C++20 library) and the library itself.
#ifndef EXP2F_HPP
#define EXP2F_HPP

#include "exp2f.h"
#include "exp2f_core.hpp"

#if defined(__has_include)
#if __has_include(<span>)
#include <span>
#endif
#endif
#if defined(__cpp_lib_span)
#include <cstdio>
#include <cstdlib>
#endif

constexpr float exp2f_constexpr(float x) noexcept {
    namespace d = exp2f_detail;
    const uint32_t ix = __builtin_bit_cast(uint32_t, x);
    const uint32_t ax = ix & 0x7FFFFFFF;
    // The classification of exp2f (s_exp2f.cpp), on the same thresholds.
    if (ax > d::exp2f_tiny && ax < d::exp2f_main_limit) {
        if (static_cast<int32_t>(ix) < static_cast<int32_t>(d::exp2f_big_or_special))
            return d::exp2f_main_path(x);                          // -150 < x < 128
        return __builtin_bit_cast(float, d::exp2f_inf_or_nan);     // 128 <= x < 150: +inf
    }
    if (ax <= d::exp2f_tiny) return 1.0f;                          // x + 1, exactly 1
    if (ax > d::exp2f_inf_or_nan) return __builtin_bit_cast(float, ix | 0x00400000);  // NaN: quiet
    if ((ix >> 31) == 0) return __builtin_bit_cast(float, d::exp2f_inf_or_nan);       // +inf, x >= 150
    return 0.0f;                                                   // -inf, x <= -150
}

#if defined(__cpp_lib_span)
// y[i] = exp2f(x[i]) for every i, the same bits as exp2f, as exp2f_array(y,
// x, n) computes them (y and x the same span, in place, is allowed; other
// overlaps are not).  The sizes must be equal: a call with spans of
// different sizes is a programming error, and it stops the program (a line
// on stderr, then std::abort) before anything is written, rather than
// leave part of y unset or write past its end.
inline void exp2f_array(std::span<float> y, std::span<const float> x) noexcept {
    if (y.size() != x.size()) {
        std::fputs("exp2f_array: the output and input spans differ in size\n", stderr);
        std::abort();
    }
    exp2f_array(y.data(), x.data(), x.size());
}
#endif

#endif  // EXP2F_HPP

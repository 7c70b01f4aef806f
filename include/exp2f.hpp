// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: the exp2f authors
// exp2f.hpp - the C++ interface of exp2f: this library's results at compile
// time, and a checked form of the batch routine.
//
//   constexpr float exp2f_constexpr(float x) noexcept;                 C++17
//       2^x with exactly the bits of exp2f(x), usable in constant
//       expressions; at run time a call of the library's exp2f.
//   void exp2f_array(std::span<float> y, std::span<const float> x) noexcept;
//       y[i] = exp2f(x[i]); the sizes must be equal.          C++20 <span>
//
// Under C++17 exp2f_constexpr is there and the span form is not: a call of
// exp2f_array with two arguments stops the build with a message that says
// so (use exp2f_array(y, x, n) from exp2f.h).  Below C++17 the header
// stops the build with one #error that names the standard it needs.
//
// Why a constexpr form: GCC and Clang fold exp2f(constant) with their own
// correctly rounded value, which is not this library's for about one
// argument in 32,000, so the library's users build with -fno-builtin-exp2f
// and a call with a constant argument happens at run time.  In a constant
// expression exp2f_constexpr is the library's own algorithm
// (exp2f_core.hpp, the same function the library's main path runs)
// evaluated by the compiler: constant evaluation carries out every binary32
// and binary64 operation with IEEE rounding to nearest, so the result is
// the run-time routine's bits, on every compiler.  Use it for constants and
// tables of constants:
//
//   constexpr float gain = exp2f_constexpr(-3.5f);   // == exp2f(-3.5f), bit for bit
//
// That needs this header alone, no link with the library.
//
// Called outside a constant expression, with a constant argument or not,
// exp2f_constexpr calls the library's exp2f at run time, so a program that
// calls it that way links with libexp2f like any caller of exp2f (and gets
// exp2f's IEEE exceptions).  Its result then does not depend on how the calling file
// is compiled: -ffast-math, -ffp-contract=fast, -O0 or -O3, LTO, or another
// file of the same program built with other flags.  Even with a constant
// argument the call is never folded to the compiler's own value, with or
// without -fno-builtin-exp2f (see exp2f_call).  Nothing of this
// header with external linkage carries arithmetic: exp2f_constexpr and the
// steps it evaluates have internal linkage in every file, so no copy
// compiled under one file's flags can stand in for another file's at link
// time (an inline function with external linkage may be emitted in every
// object, and the linker keeps one of them).
//
// Special arguments are handled on their patterns, without arithmetic that
// a constant expression may not perform (Clang refuses any operation whose
// result is a NaN): +inf and x >= 128 give +inf, -inf and x <= -150 give
// +0, and a NaN gives a quiet NaN, at compile time the argument with its
// quiet bit set, which is what exp2f's x + x gives on x86-64 (a NaN's sign
// and payload are the one part of a result that is not fixed across
// platforms).  No IEEE exception is part of a compile-time result.
//
// A build that evaluates binary32 and binary64 in a wider format (the x87
// unit: 32-bit x86 without -mfpmath=sse, FLT_EVAL_METHOD 2) is refused:
// constant evaluation there may follow the wider evaluation and round
// twice.  Such a program calls exp2f and exp2f_array (exp2f.h), whose
// results are the library's in any caller.
#ifndef EXP2F_HPP
#define EXP2F_HPP

// The language version (MSVC gives it in _MSVC_LANG).
#if defined(_MSVC_LANG)
#define EXP2F_HPP_CPLUSPLUS _MSVC_LANG
#elif defined(__cplusplus)
#define EXP2F_HPP_CPLUSPLUS __cplusplus
#endif

#if !defined(__cplusplus)
#error "exp2f.hpp is the C++ interface; C includes exp2f.h"
#elif EXP2F_HPP_CPLUSPLUS < 201703L
#error "exp2f.hpp needs C++17 or later (-std=c++17; C++20 for the span form of exp2f_array)"
#elif (defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ == 2) || (defined(__i386__) && !defined(__SSE2_MATH__))
#error \
    "exp2f.hpp: float and double are evaluated in x87 precision here (FLT_EVAL_METHOD 2); build with -msse2 -mfpmath=sse, or call exp2f from exp2f.h"
#elif defined(__has_builtin) && !__has_builtin(__builtin_bit_cast)
// (Every compiler with __builtin_bit_cast has __builtin_is_constant_evaluated.)
#error "exp2f.hpp needs __builtin_bit_cast and __builtin_is_constant_evaluated (GCC 11, Clang 9 or later)"
#else

#include "exp2f.h"
// The core's word table has a data() that only the library's batch
// routines use; in a consumer it is an unused member of a class with
// internal linkage, which Clang's -Wunused-member-function would report.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-member-function"
#endif
#include "exp2f_core.hpp"
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#if EXP2F_HPP_CPLUSPLUS >= 202002L && defined(__has_include)
#if __has_include(<span>)
#include <span>
#endif
#endif
#if defined(__cpp_lib_span)
#include <cstdio>
#include <cstdlib>
#endif

namespace exp2f_detail {
namespace {

// The library's classification (s_exp2f.cpp), on the same thresholds, and
// its main path, evaluated by the compiler.
constexpr float exp2f_constant(float x) noexcept {
    const uint32_t ix = __builtin_bit_cast(uint32_t, x);
    if (exp2f_on_main_path(ix)) return exp2f_main_path(x);
    const uint32_t ax = ix & 0x7FFFFFFF;
    if (ax <= exp2f_tiny) return 1.0f;                                             // x + 1, exactly 1
    if (ax > exp2f_inf_or_nan) return __builtin_bit_cast(float, ix | 0x00400000);  // NaN: quiet
    if ((ix >> 31) == 0) return __builtin_bit_cast(float, exp2f_inf_or_nan);       // +inf, x >= 128
    return 0.0f;                                                                   // -inf, x <= -150
}

// The library's exp2f, called on an argument the compiler cannot see
// through: it knows exp2f as a built-in (by the name, and Clang's optimiser
// by the symbol too) and would fold a call with a constant argument to its
// own value, or under -ffast-math replace it with a vector routine of the
// C library's.  The empty asm statement changes nothing and costs a move.
inline float exp2f_call(float x) noexcept {
#if defined(__GNUC__)
    uint32_t bits = __builtin_bit_cast(uint32_t, x);
    __asm__("" : "+r"(bits));
    x = __builtin_bit_cast(float, bits);
#endif
    return ::exp2f(x);
}

}  // namespace
}  // namespace exp2f_detail

// Internal linkage (static), as the steps it evaluates: see above.
static constexpr float exp2f_constexpr(float x) noexcept {
    if (__builtin_is_constant_evaluated()) return exp2f_detail::exp2f_constant(x);
    return exp2f_detail::exp2f_call(x);
}

#if defined(__cpp_lib_span)
// y[i] = exp2f(x[i]) for every i, the same bits as exp2f, as exp2f_array(y,
// x, n) computes them: each span of float, aligned as float is; y and x the
// same span (in place) is allowed, any other overlap is not.  The sizes
// must be equal: a call with spans of different sizes is a programming
// error, and it stops the program (a line on stderr that gives both sizes,
// then std::abort) before anything is written, rather than leave part of y
// unset or write past its end.
inline void exp2f_array(std::span<float> y, std::span<const float> x) noexcept {
    if (y.size() != x.size()) {
        std::fprintf(stderr, "exp2f_array: the output span has %zu elements, the input span %zu\n", y.size(), x.size());
        std::abort();
    }
    exp2f_array(y.data(), x.data(), x.size());
}
#else
namespace exp2f_detail {
template <class T>
inline constexpr bool exp2f_no_span = false;
}
// Without <span> (C++17, or a C++20 compiler without a hosted library) the
// span form does not exist; a call with two arguments (containers, spans or
// pointers) stops the build here rather than fail to convert them.
template <class Y, class X>
void exp2f_array(Y&&, X&&) noexcept {
    static_assert(exp2f_detail::exp2f_no_span<Y>,
                  "exp2f_array(y, x) needs C++20 <span>; here call exp2f_array(y.data(), x.data(), n) (exp2f.h)");
}
#endif

#endif  // the language and evaluation checks
#undef EXP2F_HPP_CPLUSPLUS
#endif  // EXP2F_HPP

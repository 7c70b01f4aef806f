/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: the exp2f authors */
// binary64_steps.h - the binary64 steps that the exact steps (s_exp2f.cpp,
// compiled without any fused operation) and the fast evaluation
// (scalar/fast_steps.h) share: the reduction (steps 2 and 3 of the method
// in s_exp2f.cpp), the exact steps' evaluation (step 4), and the rounding
// of results below 2^-126 (step 5).  Everything here has internal linkage,
// so that each file's copy is compiled for its own instruction set.
#pragma once

#include <stdint.h>

#include "common/core.h"
#include "exp2f_dispatch.h"

namespace {

// 2^-97: y + 2^-97 (binary64) rounds y to a multiple of 2^-149, see
// narrow_small().
constexpr double exp2f_subnormal_shift = 0x1p-97;

// s = exp2f_scaled_table[pattern(t) & 15] + (pattern(t) << 48) as binary64
// patterns: the table entry times 2^k (step 3 of the method).  On x86-64
// the shift and the 64-bit addition are done in the vector register that holds t: the bits
// of that register above t's 32 leave the 64-bit lane in the shift by 48,
// so they need no clearing, and only the table index goes through an
// integer register, which saves the move of s back into a vector register.
inline double scaled_entry(float t) {
    const uint32_t tbits = __builtin_bit_cast(uint32_t, t);
#if defined(__x86_64__)
    typedef long long v2i __attribute__((vector_size(16)));
    typedef float v4f __attribute__((vector_size(16)));
    typedef double v2d __attribute__((vector_size(16)));
    const v4f tv = {t, 0.0f, 0.0f, 0.0f};
    const v2i shifted = __builtin_ia32_psllqi128(reinterpret_cast<v2i>(tv), 48);
    const v2i entry = {static_cast<long long>(exp2f_scaled_table[tbits & 15]), 0};
    return reinterpret_cast<v2d>(shifted + entry)[0];
#else
    return __builtin_bit_cast(double, exp2f_scaled_table[tbits & 15] + (static_cast<uint64_t>(tbits) << 48));
#endif
}

// The reduction that both evaluations share: s, the table entry times 2^k,
// and z = x - m/16 (exact, widened exactly), from t = x + exp2f_shift.
struct exp2f_reduced {
    double s, z;
};
inline exp2f_reduced reduce(float x) {
    const float t = x + exp2f_shift;
    return {scaled_entry(t), static_cast<double>(x - (t - exp2f_shift))};
}

// Steps 2 to 4 of the method: y, whose rounding to binary32 is the
// result (the operations of exp2f_main_path in exp2f_core.hpp, with s
// formed by scaled_entry).  Used by s_exp2f.cpp, whose build allows no
// fused operation; the fast evaluation's file never calls it.
inline double exact_unrounded(float x) {
    const exp2f_reduced r = reduce(x);
    return exp2f_evaluate(r.s, r.z);
}

// The binary32 value whose pattern is the low 32 bits of d's.  Taken as
// a lane of a two-lane vector, so that where a binary32 value lives in the
// low bits of the register that holds a binary64 one (SSE2, AArch64) no
// instruction moves it.
inline float low_word_as_float(double d) {
#if defined(__GNUC__) || defined(__clang__)
    typedef float pair __attribute__((vector_size(8)));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bit_cast(pair, d)[1];
#else
    return __builtin_bit_cast(pair, d)[0];
#endif
#else
    return __builtin_bit_cast(float, static_cast<uint32_t>(__builtin_bit_cast(uint64_t, d)));
#endif
}

// Rounds a positive binary64 y < 2^-125 (not below 2^-152) to binary32,
// to nearest with ties to even, by binary64 operations on normal values
// alone, so that no flush-to-zero or denormals-are-zero setting can change
// it.  y + 2^-97 lies in [2^-97, 2^-96], where binary64 values are spaced
// 2^-149, the spacing of binary32 values below 2^-125 (subnormal, and the
// lowest binade of normal ones): the sum is 2^-97 + q 2^-149 with q the
// nearest integer to y / 2^-149, ties to even, and its low 52 bits are q
// (q < 2^24).  That q, as a binary32 pattern, is the value q 2^-149; q =
// 2^23 (y rounding up to 2^-126) is the smallest normal.  The narrowing
// itself is carried out too, for its exceptions alone: in the default
// environment it raises exactly the exceptions of the conversion of y to
// binary32 (underflow and inexact, or none), and its value, which
// flush-to-zero would make 0, is never used.
inline float narrow_small(double y) {
    // cppcheck-suppress unreadVariable ; the asm statement below reads it, to keep the conversion for its exceptions
    const float flags_only = static_cast<float>(y);
#if defined(__GNUC__) || defined(__clang__)
#if defined(__SSE2__)
    __asm__ __volatile__("" : : "x"(flags_only));
#elif defined(__aarch64__)
    __asm__ __volatile__("" : : "w"(flags_only));
#else
    volatile float sink = flags_only;
    (void)sink;
#endif
#endif
    return low_word_as_float(y + exp2f_subnormal_shift);
}

}  // namespace
